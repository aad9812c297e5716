#!/usr/bin/env python3
"""Structural checks of the SVG that aligncluster-plot draws for small result documents.

Usage: check_plot.py PATH_TO_aligncluster-plot [PATH_TO_aligncluster]   (run from the project root)
"""
import json
import math
import os
import re
import resource
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

PLOT = None
TOOL = None
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
SVG = "{http://www.w3.org/2000/svg}"


def run(args, stdin=b""):
    done = subprocess.run([PLOT] + args, input=stdin, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def fixture(name):
    return os.path.join(DATA, name)


def draw(args, stdin=b""):
    status, out, err = run(args, stdin)
    if status != 0:
        raise AssertionError("aligncluster-plot %s failed: %s" % (args, err))
    return ET.fromstring(out)


def with_class(root, tag, name):
    return [e for e in root.iter(SVG + tag) if name in e.get("class", "").split()]


def rows_of(heatmap):
    return with_class(heatmap, "g", "row")


def column_fills(row, heatmap):
    """The fill of every drawn cell of a row, keyed by the first frame column of the cell."""
    start = int(heatmap.get("data-frame-start"))
    per_cell = int(heatmap.get("data-columns-per-cell"))
    width = int(heatmap.get("data-cell-pixels"))
    fills = {}
    for rect in row.iter(SVG + "rect"):
        first = round(float(rect.get("x")) / width)
        for k in range(round(float(rect.get("width")) / width)):
            fills[start + (first + k) * per_cell] = rect.get("fill")
    return fills


def legend_bar_width(heatmap):
    bar = [r for r in with_class(heatmap, "g", "legend")[0].iter(SVG + "rect")
           if r.get("fill", "").startswith("url(")][0]
    return float(bar.get("width"))


def ticks_of(group):
    return [(float(t.get("x")), t.text) for t in with_class(group, "text", "tick")]


def row_ys(heatmap):
    return [float(re.fullmatch(r"translate\(0,([-\d.]+)\)", r.get("transform")).group(1)) for r in rows_of(heatmap)]


def join_x(join):
    return float(re.match(r"M[-\d.]+ [-\d.]+H([-\d.]+)", join.get("d")).group(1))


def document(sequences):
    return json.dumps({"mergeStyle": 1, "scoreStyle": 1, "normalization": 3, "weighting": 1,
                       "usemirroring": 0, "cuts": 0.06666, "minCommon": 0.2,
                       "sequencelist": sequences}).encode()


def leaf(identifier, values, shift=0, mirrored=0):
    return {"identifier": identifier,
            "tracks": [{"name": "t", "trk": values, "weight": [1] * len(values), "active": 1}],
            "order": -1, "ss1": -1, "ss2": -1, "cutstart": 0, "cutend": 0, "treesize": 1,
            "distance": 0.0, "mirrored": mirrored, "shift": 0, "alignmentshift": shift}


def chain(count):
    """count leaves joined one by one: every merge adds a leaf to the cluster before."""
    sequences = [leaf("leaf %d" % k, [k % 7, 1, 2], shift=k % 3) for k in range(count)]
    for k in range(1, count):
        first = 0 if k == 1 else count + k - 2
        sequences.append({"identifier": "cluster %d" % k, "tracks": [], "order": k,
                          "ss1": first, "ss2": k, "cutstart": 0, "cutend": 0, "treesize": k + 1,
                          "distance": -float(k), "mirrored": 0, "shift": 0, "alignmentshift": 0})
    return document(sequences)


class FourLeaves(unittest.TestCase):
    """four.json: A and C join first, then B and D, then both clusters; B is A mirrored."""

    @classmethod
    def setUpClass(cls):
        cls.svg = draw([fixture("four.json")])
        cls.heatmaps = with_class(cls.svg, "g", "heatmap")

    def test_one_heatmap_per_track_with_one_row_per_leaf_in_tree_order(self):
        self.assertEqual([h.get("data-track") for h in self.heatmaps], ["0", "1"])
        for heatmap in self.heatmaps:
            self.assertEqual([r.get("data-sequence") for r in rows_of(heatmap)], ["0", "2", "1", "3"])
        self.assertEqual(self.svg.get("data-leaves"), "4")

    def test_one_join_per_cluster_at_its_height(self):
        joins = with_class(self.svg, "path", "join")
        heights = {j.get("data-order"): float(j.get("data-height")) for j in joins}
        # top is 0 (no merge scores above 0), so a join's height is minus its distance.
        self.assertEqual(heights, {"1": 0.5, "2": 1.25, "3": 3.0})
        by_height = sorted(joins, key=lambda j: float(j.get("data-height")))
        xs = [join_x(j) for j in by_height]
        self.assertEqual(xs, sorted(xs, reverse=True), "higher joins lie further from the leaves")

    def test_first_cell_of_a_row_sits_at_its_alignment_shift(self):
        for heatmap in self.heatmaps:
            start = int(heatmap.get("data-frame-start"))
            width = float(heatmap.get("data-cell-width"))
            self.assertEqual(heatmap.get("data-columns-per-cell"), "1")
            for row in rows_of(heatmap):
                first = next(row.iter(SVG + "rect"))
                expected = (int(row.get("data-shift")) - start) * width
                self.assertAlmostEqual(float(first.get("x")), expected, places=2)
        self.assertEqual(self.heatmaps[0].get("data-frame-start"), "-1")

    def test_a_mirrored_row_is_drawn_reversed(self):
        rows = {r.get("data-sequence"): r for r in rows_of(self.heatmaps[0])}
        a = column_fills(rows["0"], self.heatmaps[0])  # 0 1 2 3 from column -1
        b = column_fills(rows["1"], self.heatmaps[0])  # the same values, mirrored, from column 0
        self.assertEqual(sorted(a), [-1, 0, 1, 2])
        self.assertEqual(sorted(b), [0, 1, 2, 3])
        self.assertEqual([b[c] for c in sorted(b)], [a[c] for c in sorted(a)][::-1])
        self.assertEqual(len(set(a.values())), 4, "the four values have four colours")

    def test_leaves_and_joins_are_labelled_with_identifiers(self):
        self.assertEqual([t.text for t in with_class(self.svg, "text", "leaf-label")], ["A", "C", "B", "D"])
        self.assertEqual(sorted(t.text for t in with_class(self.svg, "text", "join-label")),
                         ["cluster 1", "cluster 2", "cluster 3"])

    def test_each_heatmap_has_a_colour_legend_of_its_value_range(self):
        legends = with_class(self.svg, "g", "legend")
        self.assertEqual([(g.get("data-low"), g.get("data-high")) for g in legends], [("0", "5"), ("1", "3")])


class Options(unittest.TestCase):
    def test_standard_input_file_argument_and_output_file_give_the_same_picture(self):
        with open(fixture("four.json"), "rb") as f:
            text = f.read()
        _, from_stdin, _ = run([], text)
        _, from_dash, _ = run(["-"], text)
        _, from_file, _ = run([fixture("four.json")])
        self.assertEqual(from_stdin, from_file)
        self.assertEqual(from_dash, from_file)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "plot.svg")
            status, out, _ = run(["-o", path, fixture("four.json")])
            self.assertEqual((status, out), (0, b""))
            with open(path, "rb") as f:
                self.assertEqual(f.read(), from_file)

    def test_track_option_draws_one_heatmap(self):
        svg = draw(["--track", "1", fixture("four.json")])
        self.assertEqual([h.get("data-track") for h in with_class(svg, "g", "heatmap")], ["1"])

    def test_profiles_of_chosen_clusters_are_line_plots_per_track(self):
        svg = draw(["--profiles", "3,1", fixture("four.json")])
        panels = with_class(svg, "g", "profiles")
        self.assertEqual(len(panels), 2)
        for panel in panels:
            self.assertEqual([p.get("data-order") for p in with_class(panel, "path", "profile")], ["3", "1"])
        self.assertEqual(len(with_class(svg, "circle", "profile-mark")), 2)
        self.assertEqual(with_class(draw([fixture("four.json")]), "g", "profiles"), [])

    def test_help_prints_usage(self):
        for flag in ("--help", "-h"):
            status, out, err = run([flag])
            self.assertEqual(status, 0)
            self.assertTrue(out.startswith(b"Usage: aligncluster-plot"))
            self.assertEqual(err, "")

    def test_version_prints_the_project_version(self):
        self.assertEqual(run(["--version"]), (0, b"aligncluster-plot 1.0.0\n", ""))

    def test_bad_arguments_end_with_one_error_line(self):
        cases = [
            ["--track", "2", fixture("four.json")],
            ["--track", "x", fixture("four.json")],
            ["--track"],
            ["--profiles", "4", fixture("four.json")],
            ["--profiles", "1,,2", fixture("four.json")],
            ["--colour", fixture("four.json")],
            [fixture("four.json"), fixture("single.json")],
            [os.path.join(DATA, "no-such-file.json")],
            [DATA],
            ["-o", "/dev/full", fixture("four.json")],
            ["-o", os.path.join(DATA, "no-such-folder", "plot.svg"), fixture("four.json")],
            ["--width", "59", fixture("four.json")],
            ["--width", "20001", fixture("four.json")],
            ["--row-height", "0", fixture("four.json")],
            ["--row-height", "65", fixture("four.json")],
            ["--row-height", "2.5", fixture("four.json")],
            ["--x-step", "0", fixture("four.json")],
            ["--x-step", "nan", fixture("four.json")],
            ["--x-origin", "1e999", fixture("four.json")],
            ["--x-origin", "12abc", fixture("four.json")],
            [fixture("four.json"), "--x-title"],
        ]
        for args in cases:
            status, out, err = run(args)
            self.assertEqual((status, out), (1, b""), args)
            self.assertTrue(err.startswith("Error: ") and err.count("\n") == 1, (args, err))


class Layout(unittest.TestCase):
    """Sizes, axes and scales: what makes the picture readable for real data."""

    def assert_round_ticks(self, group, context):
        """Tick labels of one axis: one precision, evenly spaced by 1, 2 or 5 times a power of ten."""
        labels = [text for _, text in ticks_of(group)]
        self.assertTrue(labels, context)
        decimals = {len(t.partition(".")[2]) for t in labels}
        self.assertEqual(len(decimals), 1, (context, labels))
        values = sorted(float(t) for t in labels)
        steps = {round(b - a, 9) for a, b in zip(values, values[1:])}
        self.assertLessEqual(len(steps), 1, (context, labels))
        for step in steps:
            mantissa = step / 10 ** math.floor(math.log10(step))
            self.assertIn(round(mantissa, 6), (1, 2, 5), (context, labels))
            for v in values:
                self.assertAlmostEqual(v / step, round(v / step), places=6, msg=(context, labels))

    def test_every_axis_has_round_ticks_in_one_precision(self):
        sequences = [leaf("s%d" % k, [math.sin(k + c / 5) * 3.7 for c in range(40 + k)], shift=k - 3)
                     for k in range(6)]
        sequences.append(dict(leaf("j", [0.5]), order=1, ss1=0, ss2=1, distance=-2.37))
        sequences.append(dict(leaf("k", [1.5, 2]), order=2, ss1=6, ss2=2, distance=-7.9))
        for args in ([], ["--x-origin", "1990", "--x-step", "0.0833333"], ["--x-step", "-0.3", "--width", "900"]):
            svg = draw(args + ["--profiles", "1,2"], document(sequences))
            for name in ("frame-axis", "legend", "dendrogram-axis", "value-axis"):
                for group in with_class(svg, "g", name):
                    self.assert_round_ticks(group, (args, name))

    def test_ticks_at_tiny_and_huge_scales_are_short_and_round(self):
        for scale in (1e-6, 3e-9, 1e9, 2e15):
            sequences = [leaf("s%d" % k, [scale * math.sin(k + c / 5) for c in range(30)]) for k in range(3)]
            sequences.append(dict(leaf("j", [0.5]), order=1, ss1=0, ss2=1, distance=-2 * scale))
            sequences.append(dict(leaf("k", [1.5]), order=2, ss1=3, ss2=2, distance=-7 * scale))
            svg = draw([], document(sequences))
            for name in ("legend", "dendrogram-axis"):
                group = with_class(svg, "g", name)[0]
                self.assert_round_ticks(group, (scale, name))
                labels = [text for _, text in ticks_of(group)]
                self.assertTrue(all(len(t) <= 9 for t in labels), (scale, name, labels))

    def test_position_labels_follow_origin_and_step(self):
        text = document([leaf("a", list(range(40)))])
        cases = [
            ([], ["0", "10", "20", "30"]),
            (["--x-origin", "1990", "--x-step", "0.083333333"], ["1990", "1991", "1992", "1993"]),
            (["--x-step", "0.05"], ["0.0", "0.5", "1.0", "1.5"]),
            (["--x-origin", "100", "--x-step", "-1"], ["70", "80", "90", "100"]),
        ]
        for args, labels in cases:
            svg = draw(args + ["--x-title", "month"], text)
            heatmap = with_class(svg, "g", "heatmap")[0]
            axis = with_class(heatmap, "g", "frame-axis")[0]
            ticks = ticks_of(axis)
            self.assertEqual(sorted((t for _, t in ticks), key=float), labels, args)
            origin = float(args[args.index("--x-origin") + 1]) if "--x-origin" in args else 0.0
            step = float(args[args.index("--x-step") + 1]) if "--x-step" in args else 1.0
            cell = float(heatmap.get("data-cell-width"))
            for x, label in ticks:
                column = (float(label) - origin) / step
                self.assertAlmostEqual(x, (column + 0.5) * cell, places=1, msg=(args, label))
            self.assertEqual(with_class(axis, "text", "axis-title")[0].text, "month")

    def test_rows_and_cells_lie_on_whole_pixels(self):
        cases = [([], chain(100), 7), (["--row-height", "3"], chain(100), 3), ([], chain(3000), 1),
                 ([fixture("four.json")], b"", 16), (["--row-height", "64", fixture("four.json")], b"", 64)]
        for args, text, height in cases:
            heatmap = with_class(draw(args, text), "g", "heatmap")[0]
            ys = row_ys(heatmap)
            self.assertEqual([b - a for a, b in zip(ys, ys[1:])], [height] * (len(ys) - 1), args)
            self.assertEqual(ys[0], round(ys[0]))
            for row in rows_of(heatmap):
                for rect in row.iter(SVG + "rect"):
                    self.assertEqual([rect.get(k) for k in ("x", "width")],
                                     [str(int(float(rect.get(k)))) for k in ("x", "width")])
                    self.assertEqual(rect.get("height"), str(height))

    def test_width_sets_the_heatmaps_width_in_whole_cells(self):
        wide = document([leaf("a", [1] * 900), leaf("b", [2] * 900, shift=900)])
        cases = [  # the heatmap's width, its cell in pixels and the columns per cell
            (["--width", "60", fixture("four.json")], b"", 60, 12, 1),  # five columns
            (["--width", "64", fixture("four.json")], b"", 60, 12, 1),
            ([fixture("four.json")], b"", 120, 24, 1),
            (["--width", "300"], wide, 300, 1, 6),
            (["--width", "2000"], wide, 1800, 1, 1),
            (["--width", "3600"], wide, 3600, 2, 1),
        ]
        for args, text, width, pixels, per_cell in cases:
            heatmap = with_class(draw(args, text), "g", "heatmap")[0]
            self.assertEqual((legend_bar_width(heatmap), int(heatmap.get("data-cell-pixels")),
                              int(heatmap.get("data-columns-per-cell"))), (width, pixels, per_cell), args)

    def test_shared_scale_gives_one_value_one_colour_in_every_heatmap(self):
        svg = draw(["--shared-scale", fixture("four.json")])
        legends = with_class(svg, "g", "legend")
        self.assertEqual([(g.get("data-low"), g.get("data-high")) for g in legends], [("0", "5"), ("0", "5")])
        signal, coverage = with_class(svg, "g", "heatmap")
        # A's signal holds 3 at column 2 and D's coverage holds 3 (all of it).
        a = column_fills(rows_of(signal)[0], signal)
        d = column_fills(rows_of(coverage)[3], coverage)
        self.assertEqual(a[2], d[1])

    def test_thin_rows_leave_out_the_leaf_stubs(self):
        for text, stubs in ((chain(3000), False), (chain(100), True)):
            svg = draw([], text)
            leaf_x = with_class(svg, "g", "dendrogram")[0].get("data-leaf-x")
            ends = [re.findall(r"[MH]([-\d.]+)", j.get("d")) for j in with_class(svg, "path", "join")]
            self.assertEqual(any(leaf_x in e for e in ends), stubs)


class Documents(unittest.TestCase):
    def test_leading_null_lines_are_skipped_and_null_values_drawn_as_missing(self):
        svg = draw([fixture("nulls.json"), "--profiles", "1"])
        rows = rows_of(with_class(svg, "g", "heatmap")[0])
        self.assertEqual(len(rows), 2)
        fills = [r.get("fill") for r in rows[1].iter(SVG + "rect")]
        self.assertEqual(len(fills), 3)
        self.assertEqual(fills[1], "#c8c8c8")
        self.assertEqual(len(with_class(svg, "rect", "not-a-number")), 1)
        # A null merge score joins at the greatest finite height; a null value breaks a profile.
        self.assertEqual(len(with_class(svg, "path", "join")), 1)
        profile = with_class(svg, "path", "profile")[0]
        self.assertEqual(profile.get("d").count("M"), 2)

    def test_a_single_sequence_and_an_empty_list(self):
        svg = draw([fixture("single.json")])
        self.assertEqual(len(rows_of(with_class(svg, "g", "heatmap")[0])), 1)
        self.assertEqual(with_class(svg, "path", "join"), [])
        empty = draw([], document([]))
        self.assertEqual(empty.get("data-leaves"), "0")
        self.assertEqual(with_class(empty, "g", "heatmap"), [])

    def test_text_that_is_not_plain_stays_valid_xml(self):
        svg = draw([], document([leaf('<a & "b">', [1, 2]), leaf("caf\u00e9 \u2013", [2, 3])])
                   .replace("caf".encode(), b"\xffcaf"))
        self.assertEqual([t.text for t in with_class(svg, "text", "leaf-label")],
                         ['<a & "b">', "?caf\u00e9 \u2013"])

    def test_thousands_of_rows_become_thin_rows_with_every_nth_label(self):
        count = 3000
        svg = draw([], chain(count))
        rows = rows_of(with_class(svg, "g", "heatmap")[0])
        self.assertEqual(len(rows), count)
        # Every join is drawn, alone or inside the one stroke of a thin subtree.
        strokes = with_class(svg, "path", "subtree")
        self.assertEqual(len(with_class(svg, "path", "join")) +
                         sum(int(s.get("data-leaves")) - 1 for s in strokes), count - 1)
        every = int(with_class(svg, "g", "leaf-labels")[0].get("data-every"))
        self.assertEqual([t.get("data-sequence") for t in with_class(svg, "text", "leaf-label")],
                         [r.get("data-sequence") for r in rows[::every]])
        self.assertEqual(with_class(svg, "text", "join-label"), [])
        heights = {float(r.get("height")) for r in rows[0].iter(SVG + "rect")}
        self.assertEqual(heights, {1.0})
        # The chain puts leaf 0 and leaf 1 deepest: the first merge's pair comes first.
        self.assertEqual([r.get("data-sequence") for r in rows[:3]], ["0", "1", "2"])

    def test_wide_frames_share_cells_between_columns(self):
        svg = draw([], document([leaf("a", [1] * 900), leaf("b", [2] * 900, shift=900)]))
        heatmap = with_class(svg, "g", "heatmap")[0]
        per_cell = int(heatmap.get("data-columns-per-cell"))
        self.assertGreater(per_cell, 1)
        self.assertGreaterEqual(float(heatmap.get("data-cell-width")) * per_cell, 1.0)
        a, b = (column_fills(r, heatmap) for r in rows_of(heatmap))
        self.assertEqual(min(a), 0)
        # A row starts in the cell that holds its first column.
        self.assertEqual(min(b), 900 // per_cell * per_cell)

    def test_documents_that_are_not_result_documents_end_with_one_error_line(self):
        cases = [
            b"",
            b"null\n",
            b"null\nnul",
            b"null\nnull\n{",
            b"{",
            b"{}",
            b"[1, 2]",
            b"not json",
            document([leaf("a", [1]), dict(leaf("k", [1]), ss1=0, ss2=5)]),
            document([leaf("a", [1]), leaf("b", [1]), dict(leaf("k", [1]), ss1=0, ss2=0)]),
            document([leaf("a", [1]), leaf("b", [1]), dict(leaf("k", [1]), ss1=0, ss2=1, distance="-1")]),
            document([leaf("a", [1]), leaf("b", [1]), dict(leaf("k", [1]), ss1=0, ss2=1.0)]),
            document([leaf("a", [1], shift=-2**31 - 1)]),
        ]
        for text in cases:
            status, out, err = run([], text)
            self.assertEqual((status, out), (1, b""), text)
            self.assertTrue(err.startswith("Error: ") and err.count("\n") == 1, (text, err))


def band_clusters(svg):
    """The flat cluster of every row, top row first, read from the band's rectangles."""
    heatmap = with_class(svg, "g", "heatmap")[0]
    clusters = []
    for y in row_ys(heatmap):
        covering = [r for r in with_class(svg, "rect", "cluster")
                    if float(r.get("y")) <= y < float(r.get("y")) + float(r.get("height"))]
        assert len(covering) == 1, y
        clusters.append(covering[0])
    return clusters


def balanced(count):
    """count leaves joined pairwise, level by level, as a tree about log2(count) deep."""
    sequences = [leaf("leaf %d" % k, [k % 7, (3 * k) % 5, 2], shift=k % 3) for k in range(count)]
    level = list(range(count))
    while len(level) > 1:
        joined = []
        for first, second in zip(level[0::2], level[1::2]):
            order = len(sequences) - count + 1
            sequences.append({"identifier": "cluster %d" % order, "tracks": [], "order": order,
                              "ss1": first, "ss2": second, "cutstart": 0, "cutend": 0, "treesize": 2,
                              "distance": -float(order), "mirrored": 0, "shift": 0, "alignmentshift": 0})
            joined.append(len(sequences) - 1)
        level = joined + level[len(joined) * 2:]
    return document(sequences)


def label_boxes(svg):
    """(top, bottom, left, right) of every row label: its font's height about its centre
    and 0.62 of the font size per character, as the plot estimates widths."""
    boxes = []
    for name in ("leaf-labels", "cluster-labels"):
        for group in with_class(svg, "g", name):
            font = float(group.get("font-size"))
            for text in group.iter(SVG + "text"):
                x, y = float(text.get("x")), float(text.get("y"))
                boxes.append((y - font / 2, y + font / 2, x, x + 0.62 * font * len(text.text)))
    return sorted(boxes)


def band_ranges(svg):
    """cluster number -> (top, bottom) of its band rectangle."""
    return {int(r.get("data-cluster")): (float(r.get("y")), float(r.get("y")) + float(r.get("height")))
            for r in with_class(svg, "rect", "cluster")}


class FlatClustersAndMirroredRows(unittest.TestCase):
    """--clusters and --score colour the same flat clusters as aligncluster-export clusters;
    mirrored rows carry a glyph that a key explains."""

    def test_joins_below_the_cut_and_the_band_take_their_cluster_colour(self):
        # four.json, rows in tree order A C B D: merge 1 joins A and C, merge 2 B and D.
        cases = [
            (["--clusters", "1"], [1, 1, 1, 1], {"4": "1", "5": "1", "6": "1"}),
            (["--clusters", "2"], [1, 1, 2, 2], {"4": "1", "5": "2"}),
            (["--clusters", "3"], [1, 1, 2, 3], {"4": "1"}),
            (["--clusters", "4"], [1, 3, 2, 4], {}),
            (["--score", "-1"], [1, 1, 2, 3], {"4": "1"}),
            (["--score", "-1.25"], [1, 1, 2, 2], {"4": "1", "5": "2"}),
        ]
        for args, rows, coloured in cases:
            with self.subTest(args=args):
                svg = draw(args + [fixture("four.json")])
                band = band_clusters(svg)
                self.assertEqual([int(r.get("data-cluster")) for r in band], rows)
                # One rectangle and one colour per cluster.
                self.assertEqual(len(with_class(svg, "rect", "cluster")), len(set(rows)))
                colours = {int(r.get("data-cluster")): r.get("fill") for r in band}
                self.assertEqual(len(set(colours.values())), len(colours))
                joins = with_class(svg, "path", "join")
                self.assertEqual({j.get("data-sequence"): j.get("data-cluster") for j in joins
                                  if j.get("data-cluster")}, coloured)
                for join in joins:
                    cluster = join.get("data-cluster")
                    self.assertEqual(join.get("stroke"), colours[int(cluster)] if cluster else None)
                # The band sits between the labels and the heatmap.
                heatmap_x = float(re.search(r"translate\(([-\d.]+)", with_class(svg, "g", "heatmap")[0]
                                            .get("transform")).group(1))
                rect = band[0]
                labels_end = max(float(t.get("x")) for t in with_class(svg, "text", "leaf-label"))
                self.assertTrue(labels_end < float(rect.get("x")) and
                                float(rect.get("x")) + float(rect.get("width")) < heatmap_x)
        self.assertEqual(with_class(draw([fixture("four.json")]), "g", "cluster-band"), [])

    def test_thousands_of_rows_get_one_band_rectangle_per_cluster(self):
        svg = draw(["--clusters", "5"], chain(3000))
        band = with_class(svg, "rect", "cluster")
        self.assertEqual(len(band), 5)
        self.assertEqual(sum(float(r.get("height")) for r in band), 3000.0)

    def test_mirrored_rows_carry_a_glyph_explained_by_a_key(self):
        svg = draw([fixture("four.json")])
        marks = with_class(svg, "path", "mirrored-mark")
        self.assertEqual(sorted(m.get("data-sequence") for m in marks), ["1", "3"])
        self.assertEqual(len(with_class(svg, "g", "mirrored-key")), 1)
        # Beside its own row, right of the heatmap.
        heatmap = with_class(svg, "g", "heatmap")[0]
        ys = dict(zip((r.get("data-sequence") for r in rows_of(heatmap)), row_ys(heatmap)))
        for mark in marks:
            top, bottom = (float(v) for v in re.search(r"M[-\d.]+ ([-\d.]+)V([-\d.]+)", mark.get("d")).groups())
            row_height = 16
            self.assertTrue(ys[mark.get("data-sequence")] <= top < bottom <= ys[mark.get("data-sequence")] + row_height)
        plain = draw([], document([leaf("a", [1, 2]), leaf("b", [2, 3])]))
        self.assertEqual(with_class(plain, "path", "mirrored-mark") + with_class(plain, "g", "mirrored-key"), [])

    def test_bad_cuts_end_with_one_error_line(self):
        cases = [
            (["--clusters", "0"], "Error: --clusters needs a whole number from 1 to 2147483647, not \"0\"\n"),
            (["--clusters", "5"], "Error: --clusters 5: the result allows 1 to 4 clusters\n"),
            (["--score", "x"], "Error: --score needs a finite number, not \"x\"\n"),
            (["--clusters", "2", "--score", "0"], "Error: give either --clusters or --score, not both\n"),
            (["--html", "--clusters", "2"], "Error: --clusters shapes the SVG picture and does not apply to --html\n"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args + [fixture("four.json")]), (1, b"", message))


class LabelsAndStrokesAtScale(unittest.TestCase):
    """Row labels never overlap at any number of rows; on rows of a pixel small subtrees
    become one stroke each while the top joins stay."""

    def test_no_two_labels_overlap_at_any_number_of_rows(self):
        for count, args, least in ((20, [], 20), (200, [], 50), (2000, [], 150), (2000, ["--clusters", "6"], 6),
                                   (200, ["--clusters", "150"], 20), (200, ["--row-height", "6"], 100),
                                   (200, ["--row-height", "7"], 200), (2000, ["--score", "-1900"], 20)):
            with self.subTest(count=count, args=args):
                svg = draw(args, balanced(count))
                boxes = label_boxes(svg)
                self.assertGreaterEqual(len(boxes), least)
                for upper, lower in zip(boxes, boxes[1:]):
                    self.assertLessEqual(upper[1], lower[0], (upper, lower))

    def test_a_cut_on_thin_rows_gives_one_label_per_cluster_at_its_middle(self):
        svg = draw(["--clusters", "4"], balanced(200))
        self.assertEqual(with_class(svg, "text", "leaf-label"), [])
        labels = with_class(svg, "text", "cluster-label")
        bands = band_ranges(svg)
        self.assertEqual(sorted(int(t.get("data-cluster")) for t in labels), sorted(bands))
        rows = rows_of(with_class(svg, "g", "heatmap")[0])
        identifiers = {float(re.search(r",([-\d.]+)", r.get("transform")).group(1)): "leaf %s" % r.get("data-sequence")
                       for r in rows}
        for text in labels:
            top, bottom = bands[int(text.get("data-cluster"))]
            self.assertAlmostEqual(float(text.get("y")), (top + bottom) / 2)
            size = int(text.get("data-rows"))
            self.assertEqual(bottom - top, size * 3.0)
            self.assertEqual(text.text, "%s (%d)" % (identifiers[top], size))

    def test_clusters_too_thin_for_every_label_leave_the_larger_ones_labelled(self):
        svg = draw(["--clusters", "150"], balanced(200))
        bands = band_ranges(svg)
        labelled = {int(t.get("data-cluster")) for t in with_class(svg, "text", "cluster-label")}
        self.assertLess(len(labelled), len(bands))
        middle = {c: (top + bottom) / 2 for c, (top, bottom) in bands.items()}
        size = {c: bottom - top for c, (top, bottom) in bands.items()}
        for cluster in set(bands) - labelled:
            blocking = [c for c in labelled if abs(middle[c] - middle[cluster]) < 11]
            self.assertTrue(blocking and max(size[c] for c in blocking) >= size[cluster], cluster)

    def test_rows_of_a_pixel_bound_the_strokes_and_keep_the_top_joins(self):
        count = 2000
        for args in ([], ["--clusters", "3"]):
            with self.subTest(args=args):
                svg = draw(args, balanced(count))
                joins = with_class(svg, "path", "join")
                strokes = with_class(svg, "path", "subtree")
                self.assertLessEqual(len(joins) + len(strokes), count // 2)
                self.assertEqual(len(joins) + sum(int(s.get("data-leaves")) - 1 for s in strokes), count - 1)
                # The last merges are the top of the tree: the root and its children are
                # brackets, and so is every join above a stroke.
                drawn = {int(j.get("data-order")) for j in joins}
                self.assertTrue({count - 1, count - 2, count - 3} <= drawn)
                self.assertTrue(all(int(s.get("data-leaves")) < 8 for s in strokes))
                leaf_x = with_class(svg, "g", "dendrogram")[0].get("data-leaf-x")
                for stroke in strokes:
                    self.assertTrue(stroke.get("d").endswith("H" + leaf_x))
                    self.assertEqual(stroke.get("stroke") is None, not args)
        # Rows of two pixels keep every bracket.
        svg = draw(["--row-height", "2"], balanced(300))
        self.assertEqual((len(with_class(svg, "path", "join")), with_class(svg, "path", "subtree")), (299, []))


def one_error_line(test, status, out, err, context):
    test.assertEqual((status, out), (1, b""), context)
    test.assertTrue(err.startswith("Error: ") and err.count("\n") == 1, (context, err))


class Hostile(unittest.TestCase):
    """Documents that no run of the tool writes: each is drawn or refused in bounded time
    and memory, and every picture is well-formed XML (draw() parses it)."""

    def test_tracks_at_both_ends_of_the_int_range_keep_their_columns(self):
        for args in ([], ["--profiles", "1"]):
            svg = draw(args + [fixture("far-apart.json")])
            heatmap = with_class(svg, "g", "heatmap")[0]
            self.assertEqual((heatmap.get("data-frame-start"), heatmap.get("data-frame-end")),
                             ("-2147483648", "2147483650"))
            first, last = (list(r.iter(SVG + "rect")) for r in rows_of(heatmap))
            self.assertEqual([float(r.get("x")) for r in first], [0.0])
            self.assertEqual(len(last), 1)
            # The last row ends at the panel's right edge, which the legend's bar spans.
            right = float(last[0].get("x")) + float(last[0].get("width"))
            self.assertEqual(right, legend_bar_width(heatmap))
            self.assertNotEqual(first[0].get("fill"), last[0].get("fill"))
        profile = with_class(svg, "path", "profile")[0]
        self.assertEqual(profile.get("d").count("M"), 1)

    def test_shifts_beyond_32_bits_are_refused_as_the_export_refuses_them(self):
        for shift in (2**31, -2**31 - 1, 2**40):
            status, out, err = run([], document([leaf("a", [1]), leaf("b", [2], shift=shift)]))
            self.assertEqual((status, out, err), (1, b"", "Error: standard input: sequence 1 has alignmentshift "
                                                          "%d, beyond 32 bits\n" % shift))

    def test_every_json_number_form_is_read(self):
        text = document([leaf("a", [1, 2]), leaf("b", [3, 4])]).replace(b"[1, 2]", b"[-0, 3.4028235e+38]") \
            .replace(b"[3, 4]", b"[1e-07, -3.4028235E+38]")
        legend = with_class(draw([], text), "g", "legend")[0]
        self.assertEqual(float(legend.get("data-high")), 3.4028234663852886e38)
        self.assertEqual(float(legend.get("data-low")), -3.4028234663852886e38)

    def test_characters_that_xml_forbids_are_replaced(self):
        svg = draw([fixture("forbidden-characters.json")])
        self.assertEqual([t.text for t in with_class(svg, "text", "leaf-label")],
                         ["a?b?c d\ud7ff\ue000\ufffd"])
        self.assertEqual(with_class(svg, "text", "panel-title")[0].text, "track 0: n?")

    def test_arrays_and_numbers_where_sequences_or_tracks_belong_hold_none(self):
        cases = [
            (b'{"sequencelist":[[1]]}', 0),
            (b'{"sequencelist":[[{"identifier":"x","ss1":0}], 7, "s", null]}', 0),
            (b'{"sequencelist":[{"tracks":[[{"trk":[1]}], 2, {"name":"t","trk":[[3]]}]}]}', 1),
            (b'{"sequencelist":[{"tracks":{"name":"t","trk":[1]}}, [{"tracks":[{"trk":[1]}]}]]}', 1),
        ]
        for text, leaves in cases:
            svg = draw([], text)
            self.assertEqual(svg.get("data-leaves"), str(leaves), text)

    def test_huge_values_are_written_with_every_digit(self):
        svg = draw([fixture("huge-values.json")])
        self.assertEqual(float(with_class(svg, "path", "join")[0].get("data-height")), 1e300)
        legend = with_class(svg, "g", "legend")[0]
        self.assertEqual(float(legend.get("data-high")), 3.3999999521443642e38)
        self.assertEqual(float(legend.get("data-low")), -3.3999999521443642e38)

    def test_documents_past_the_bounds_end_with_one_error_line(self):
        # Rows of alternating values: one rectangle per value, some 50 bytes of SVG for 2
        # of the document.
        striped = b'{"tracks":[{"trk":[' + b"0,9," * 239 + b'0,9]}]}'
        cases = [
            ([], b'{"sequencelist":[' + b",".join([striped] * 11000) + b"]}",
             "Error: the picture would take more than 256 MiB of SVG; draw fewer tracks (--track) "
             "or narrower heatmaps (--width)\n"),
            ([], b'{"sequencelist":[{"tracks":[' + b"{}," * 1024 + b'{}]}]}',
             "Error: the result has 1025 track indices, more than the 1024 that one picture draws; "
             "choose one with --track\n"),
            ([], b'{"sequencelist":[' + b"{}," * 131071 + b"{}]}",
             "Error: standard input: the result document holds more than 131071 sequences\n"),
            ([], b'{"sequencelist":[{"tracks":[' + b"{}," * 4800000 + b"{}]}]}",
             "Error: standard input: the result document needs more than 512 MiB of memory to draw\n"),
        ]
        for args, text, message in cases:
            status, out, err = run(args, text)
            self.assertEqual((status, out, err), (1, b"", message))

    def test_memory_that_runs_out_ends_with_one_error_line(self):
        with open(PLOT, "rb") as binary:
            if b"__asan_init" in binary.read():
                self.skipTest("the address sanitizer needs more address space than the limit leaves")
        striped = b'{"tracks":[{"trk":[' + b"0,9," * 239 + b'0,9]}]}'
        text = b'{"sequencelist":[' + b",".join([striped] * 6000) + b"]}"  # some 150 MB of SVG
        limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (300 << 20, 300 << 20))
        done = subprocess.run([PLOT], input=text, capture_output=True, timeout=120, preexec_fn=limit)
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (1, b"", b"Error: not enough memory to draw the picture\n"))

    def test_rows_without_values_are_left_out(self):
        # Many track indices and leaves, few values: the picture grows with the values.
        text = (b'{"sequencelist":[{"tracks":[' + b"{}," * 1023 + b'{"trk":[1]}]}' + b",{}" * 3000 + b"]}")
        status, out, err = run([], text)
        self.assertEqual((status, err), (0, ""))
        self.assertLess(len(out), 4 << 20)
        svg = ET.fromstring(out)
        self.assertEqual(svg.get("data-leaves"), "3001")
        self.assertEqual([len(rows_of(h)) for h in with_class(svg, "g", "heatmap")], [0] * 1023 + [1])
        heatmap = with_class(draw(["--track", "1023"], text), "g", "heatmap")[0]
        self.assertEqual([r.get("data-sequence") for r in rows_of(heatmap)], ["0"])

    def test_output_that_cannot_be_written_is_an_error(self):
        unread, writer = os.pipe()
        os.close(unread)
        done = subprocess.run([PLOT, fixture("four.json")], stdout=writer, capture_output=False,
                              stderr=subprocess.PIPE, timeout=60)
        os.close(writer)
        self.assertEqual((done.returncode, done.stderr), (1, b"Error: cannot write standard output: Broken pipe\n"))
        for args in (["--help"], ["--version"], [fixture("four.json")]):
            with open("/dev/full", "wb") as full:
                done = subprocess.run([PLOT] + args, stdout=full, stderr=subprocess.PIPE, timeout=60)
            self.assertEqual((done.returncode, done.stderr),
                             (1, b"Error: cannot write standard output: No space left on device\n"), args)


class WithTheTool(unittest.TestCase):
    """The tool's own result, "null" lines included, drawn as it comes."""

    def test_a_clustered_document_is_drawn_whole(self):
        if TOOL is None:
            self.skipTest("no aligncluster given")
        profiles = [[1, 2, 3, 4, 3], [3, 4, 3, 2, 1], [0, 1, 2, 3, 4, 3], [9, 0, 9, 0]]
        sequences = [{"identifier": "p%d" % k, "note": None,
                      "tracks": [{"name": "t", "trk": v, "weight": [1] * len(v)}]}
                     for k, v in enumerate(profiles)]
        text = json.dumps({"sequencecount": 4, "trackcount": 1, "usemirroring": 1,
                           "sequences": sequences}).encode()
        done = subprocess.run([TOOL], input=text, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith(b"null\n" * 4 + b"{"))
        result = json.loads(done.stdout[20:])
        svg = draw([], done.stdout)
        heatmap = with_class(svg, "g", "heatmap")[0]
        rows = rows_of(heatmap)
        self.assertEqual(len(rows), 4)
        self.assertEqual(len(with_class(svg, "path", "join")), 3)
        start = int(heatmap.get("data-frame-start"))
        for row in rows:
            s = result["sequencelist"][int(row.get("data-sequence"))]
            self.assertEqual(int(row.get("data-shift")), s["alignmentshift"])
            self.assertEqual(int(row.get("data-mirrored")), s["mirrored"])
            self.assertEqual(len(column_fills(row, heatmap)), len(s["tracks"][0]["trk"]))
            self.assertEqual(min(column_fills(row, heatmap)) - start, s["alignmentshift"] - start)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PLOT = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        TOOL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)

#!/usr/bin/env python3
"""The page that aligncluster-plot --html writes, read without a browser: nothing in it
loads from elsewhere, its data block holds the rows of the result as the tool placed
them, text from the document never stands raw in it, and too large a result is refused.

Usage: check_html.py PATH_TO_aligncluster-plot PATH_TO_aligncluster   (run from the project root)
"""
import base64
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

PLOT = None
TOOL = None
ROOT = os.getcwd()


def run(args, stdin=b""):
    done = subprocess.run([PLOT] + args, input=stdin, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def page_of(result_text):
    status, out, err = run(["--html", "-"], result_text.encode())
    if status != 0:
        raise AssertionError("aligncluster-plot --html failed: " + err)
    return out.decode()


def data_block(page):
    found = re.search(r'<script type="application/json" id="viewer-data">(.*?)</script>', page, re.S)
    return json.loads(found.group(1))


def numbers(text, code):
    raw = base64.b64decode(text)
    return list(struct.unpack("<%d%s" % (len(raw) // struct.calcsize(code), code), raw))


def identifiers(data):
    raw = base64.b64decode(data["identifiers"])
    ends = numbers(data["identifierEnds"], "I")
    return [raw[b:e].decode() for b, e in zip([0] + ends[:-1], ends)]


def sequence(identifier, values, mirrored=0, alignmentshift=0, ss1=-1, ss2=-1, order=-1, distance=0.0):
    track = {"name": "t", "trk": values, "weight": [1.0] * len(values), "active": 1}
    return {"identifier": identifier, "tracks": [track], "order": order, "ss1": ss1, "ss2": ss2, "cutstart": 0,
            "cutend": 0, "treesize": 1, "distance": distance, "mirrored": mirrored, "shift": 0,
            "alignmentshift": alignmentshift}


def result(sequences):
    return json.dumps({"mergeStyle": 1, "scoreStyle": 1, "normalization": 3, "weighting": 1, "usemirroring": 1,
                       "cuts": 0.06666, "minCommon": 0.2, "sequencelist": sequences})


class HtmlPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ROOT, "examples", "profiles.json"), "rb") as f:
            done = subprocess.run([TOOL], stdin=f, capture_output=True, timeout=300)
        cls.result = done.stdout.decode()
        cls.sequences = json.loads(cls.result)["sequencelist"]
        cls.page = page_of(cls.result)

    def test_nothing_is_loaded_from_elsewhere(self):
        self.assertIn("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; ", self.page)
        for pattern in (r"\bsrc\s*=", r"\bhref\s*=", r"url\(", r"@import", r"https?:", r"\bfetch\(", r"XMLHttpRequest"):
            self.assertIsNone(re.search(pattern, self.page), pattern)

    def test_rows_hold_the_values_placed_in_the_root_frame(self):
        data = data_block(self.page)
        order = numbers(data["leafOrder"], "i")
        starts = numbers(data["rowStart"], "i")
        mirrored = numbers(data["rowMirrored"], "B")
        lengths = numbers(data["tracks"][1]["lengths"], "I")
        values = numbers(data["tracks"][1]["values"], "f")
        leaves = [p for p, s in enumerate(self.sequences) if s["ss1"] == -1]
        self.assertEqual(sorted(order), leaves)
        self.assertEqual(data["frameStart"], min(self.sequences[p]["alignmentshift"] for p in leaves))
        at = 0
        for row, p in enumerate(order):
            s = self.sequences[p]
            expected = s["tracks"][1]["trk"][::-1] if s["mirrored"] else s["tracks"][1]["trk"]
            self.assertEqual(starts[row], s["alignmentshift"] - data["frameStart"])
            self.assertEqual(mirrored[row], 1 if s["mirrored"] else 0)
            self.assertEqual(lengths[row], len(expected))
            self.assertEqual(values[at:at + len(expected)], [struct.unpack("<f", struct.pack("<f", v))[0] for v in expected])
            at += len(expected)
        self.assertEqual(at, len(values))
        self.assertEqual(identifiers(data), [s["identifier"] for s in self.sequences])

    def test_track_option_keeps_one_track(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "result.json")
            with open(path, "w") as f:
                f.write(self.result)
            status, out, err = run(["--html", "--track", "1", path])
            self.assertEqual((status, err), (0, ""))
            data = data_block(out.decode())
            self.assertEqual([base64.b64decode(t["name"]).decode() for t in data["tracks"]], ["gradient"])
            self.assertEqual(base64.b64decode(data["title"]).decode(), path)

    def test_document_text_travels_only_as_base64(self):
        awkward = 'a </script><script>alert(1)</script> & "quoted" \u00e9'
        page = page_of(result([sequence(awkward, [1.0, 2.0])]))
        self.assertNotIn("alert", page)
        self.assertEqual(identifiers(data_block(page)), [awkward])
        self.assertEqual(base64.b64decode(data_block(page)["title"]).decode(), "standard input")

    def test_a_result_without_sequences_gives_an_empty_page(self):
        data = data_block(page_of(result([])))
        self.assertEqual((data["frameWidth"], identifiers(data), data["tracks"]), (0, [], []))

    def test_options_of_the_picture_are_refused(self):
        for args in (["--width", "300"], ["--profiles", "1"], ["--shared-scale"], ["--x-title", "year"]):
            status, out, err = run(["--html"] + args + ["-"], self.result.encode())
            self.assertEqual((status, out), (1, b""))
            self.assertEqual(err, "Error: %s shapes the SVG picture and does not apply to --html\n" % args[0])

    def test_too_large_a_result_is_refused_before_anything_is_written(self):
        far = [sequence("near", [1.0, 2.0]), sequence("far", [1.0, 2.0], alignmentshift=1 << 25),
               sequence("cluster 1", [1.0, 2.0], ss1=0, ss2=1, order=1, distance=-1.0)]
        with tempfile.TemporaryDirectory() as folder:
            target = os.path.join(folder, "tree.html")
            status, out, err = run(["--html", "-o", target, "-"], result(far).encode())
            self.assertEqual((status, out), (1, b""))
            self.assertEqual(err, "Error: the heatmaps would hold 2 rows x 33554434 columns x 1 tracks, more than "
                                  "the 33554432 cells that one page takes\n")
            self.assertFalse(os.path.exists(target))


if __name__ == "__main__":
    PLOT, TOOL = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])

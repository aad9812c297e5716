#!/usr/bin/env python3
"""End-to-end tests of aligncluster-export on small result documents: exact output,
every bad option and bad document with its message, and the exports read back by
SciPy (linkage, flat clusters) and Biopython (Newick).

    check_export.py EXPORT_BINARY TOOL_BINARY
"""
import io
import itertools
import json
import os
import random
import subprocess
import sys
import tempfile
import unittest

import numpy
from Bio import Phylo
from scipy.cluster import hierarchy

EXPORT = TOOL = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def sequence(identifier, trk=(), order=-1, ss1=-1, ss2=-1, distance=0.0, mirrored=0, alignmentshift=0,
             weight=None, tracks=None):
    if tracks is None:
        tracks = [{"name": "t", "trk": list(trk), "weight": list(weight if weight is not None else [1] * len(trk)),
                   "active": 1}]
    return {"identifier": identifier, "tracks": tracks, "order": order, "ss1": ss1, "ss2": ss2, "cutstart": 0,
            "cutend": 0, "treesize": 1, "distance": distance, "mirrored": mirrored, "shift": 0,
            "alignmentshift": alignmentshift}


def document(sequences):
    return json.dumps({"mergeStyle": 1, "sequencelist": sequences})


# Three inputs and two merges, placed by hand:
#   a  [1, 2, 3]    from 0
#   b  [4, 5]       from 2, mirrored: 5 at 2, 4 at 3
#   c  [7, 8, null, 10]  from -1
# cluster 1 joins a and b (score -0.5), cluster 2 joins c and cluster 1 (score -2).
SMALL = document([
    sequence("a", [1, 2, 3]),
    sequence("b", [4, 5], mirrored=1, alignmentshift=2),
    sequence('c, "x"', [7, 8, None, 10], alignmentshift=-1),
    sequence("cluster 1", [1, 2, 4, 4.5], order=1, ss1=0, ss2=1, distance=-0.5, weight=[1, 1, 2, 1]),
    sequence("cluster 2", [0.5, 1, 1.5, 2, 2.5], order=2, ss1=2, ss2=3, distance=-2.0, mirrored=1,
             weight=[1, 2, 3, 2, 1]),
])


def run(args, stdin=SMALL, binary=None):
    result = subprocess.run([binary or EXPORT] + args, input=stdin.encode() if isinstance(stdin, str) else stdin,
                            capture_output=True)
    return result.returncode, result.stdout, result.stderr.decode()


class ExactOutput(unittest.TestCase):
    def test_each_format_on_the_small_document(self):
        cases = [
            (["linkage"], "0,1,0.5,2\n2,3,2,3\n"),
            (["newick"], "('c, \"x\"':2,(a:0.5,b:0.5)'cluster 1':1.5)'cluster 2';\n"),
            (["newick", "--quote-all"], "('c, \"x\"':2,('a':0.5,'b':0.5)'cluster 1':1.5)'cluster 2';\n"),
            (["linkage", "--monotonic"], "0,1,0.5,2\n2,3,2,3\n"),
            (["clusters", "--k", "2"], 'identifier,cluster,top\na,1,cluster 1\nb,1,cluster 1\n"c, ""x""",2,"c, ""x"""\n'),
            (["clusters", "--k", "1", "--format", "tsv"],
             'identifier\tcluster\ttop\na\t1\tcluster 2\nb\t1\tcluster 2\n"c, ""x"""\t1\tcluster 2\n'),
            (["clusters", "--score", "-0.5"], "identifier,cluster,top\na,1,cluster 1\nb,1,cluster 1\n"
                                              '"c, ""x""",2,"c, ""x"""\n'),
            (["clusters", "--score", "-0.4"], 'identifier,cluster,top\na,1,a\nb,2,b\n"c, ""x""",3,"c, ""x"""\n'),
            (["aligned"], 'identifier,-1,0,1,2,3,4\na,,1,2,3,,\nb,,,,5,4,\n"c, ""x""",7,8,nan,10,,\n'),
            (["aligned", "--order", "tree", "--format", "tsv"],
             'identifier\t-1\t0\t1\t2\t3\t4\n"c, ""x"""\t7\t8\tnan\t10\t\t\na\t\t1\t2\t3\t\t\nb\t\t\t\t5\t4\t\n'),
            # The root lies mirrored in its own frame here: its values are read backwards.
            (["profiles"], "identifier,track,kind,-1,0,1,2,3,4\ncluster 2,0,trk,,2.5,2,1.5,1,0.5\n"
                           "cluster 2,0,weight,,1,2,3,2,1\n"),
            (["profiles", "--merges", "1,2", "--track", "0"],
             "identifier,track,kind,-1,0,1,2,3,4\ncluster 1,0,trk,,1,2,4,4.5,\ncluster 1,0,weight,,1,1,2,1,\n"
             "cluster 2,0,trk,,2.5,2,1.5,1,0.5\ncluster 2,0,weight,,1,2,3,2,1\n"),
            (["profiles", "--k", "2"], "identifier,track,kind,-1,0,1,2,3,4\ncluster 1,0,trk,,1,2,4,4.5,\n"
                                       "cluster 1,0,weight,,1,1,2,1,\n\"c, \"\"x\"\"\",0,trk,7,8,nan,10,,\n"
                                       "\"c, \"\"x\"\"\",0,weight,1,1,1,1,,\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args), (0, expected.encode(), ""))

    def test_weights_reaching_past_the_frame_are_cut_on_both_sides(self):
        # The frame holds the values (a from 0, b from 1); the root has weights but no
        # values and lies from -2, so its weights reach before the frame.
        doc = document([
            sequence("a", [1, 2, 3]),
            sequence("b", [4, 5], alignmentshift=1),
            sequence("cluster 1", [], order=1, ss1=0, ss2=1, distance=-1.0, alignmentshift=-2, weight=[1, 2, 3, 4]),
        ])
        self.assertEqual(run(["profiles"], doc),
                         (0, b"identifier,track,kind,0,1,2\ncluster 1,0,trk,,,\ncluster 1,0,weight,3,4,\n", ""))

    def test_file_argument_null_lines_and_output_file(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "result.json")
            with open(path, "w") as f:
                f.write("null\nnull\n" + SMALL)
            self.assertEqual(run(["linkage", path], stdin=""), (0, b"0,1,0.5,2\n2,3,2,3\n", ""))
            self.assertEqual(run(["linkage", "-"], stdin="null\n" + SMALL), (0, b"0,1,0.5,2\n2,3,2,3\n", ""))
            # A document that cannot be read leaves the output file as it was.
            kept = os.path.join(folder, "kept.csv")
            with open(kept, "w") as f:
                f.write("old\n")
            self.assertEqual(run(["linkage", "-o", kept], stdin="{")[0], 1)
            with open(kept) as f:
                self.assertEqual(f.read(), "old\n")
            out = os.path.join(folder, "z.npy")
            self.assertEqual(run(["linkage", path, "-o", out], stdin=""), (0, b"", ""))
            numpy.testing.assert_array_equal(numpy.load(out), [[0, 1, 0.5, 2], [2, 3, 2, 3]])
            self.assertEqual(numpy.load(out).dtype, numpy.float64)

    def test_arrays_hold_the_same_cells_as_the_tables(self):
        code, out, _ = run(["aligned", "--format", "npy"])
        self.assertEqual(code, 0)
        nan = float("nan")
        numpy.testing.assert_array_equal(numpy.load(io.BytesIO(out)), numpy.array(
            [[nan, 1, 2, 3, nan, nan], [nan, nan, nan, 5, 4, nan], [7, 8, nan, 10, nan, nan]], numpy.float32))
        code, out, _ = run(["profiles", "--merges", "1", "--format", "npy"])
        profile = numpy.load(io.BytesIO(out))
        self.assertEqual((profile.shape, profile.dtype), ((1, 1, 2, 6), numpy.float32))
        numpy.testing.assert_array_equal(profile[0, 0], [[nan, 1, 2, 4, 4.5, nan], [nan, 1, 1, 2, 1, nan]])

    def test_labels_needing_quotes_and_a_child_higher_than_its_parent(self):
        # Cluster 2 scores better (-0.25) than cluster 1 below it (-1): it sits lower.
        doc = document([sequence("it's"), sequence("b (1); [x]:y"), sequence("c"),
                        sequence("cluster 1", order=1, ss1=0, ss2=1, distance=-1.0),
                        sequence("cluster 2", order=2, ss1=3, ss2=2, distance=-0.25)])
        self.assertEqual(run(["newick"], doc),
                         (0, b"(('it''s':1,'b (1); [x]:y':1)'cluster 1':0,c:1)'cluster 2';\n", ""))
        self.assertEqual(run(["newick", "--signed-lengths", "--quote-all"], doc),
                         (0, b"(('it''s':1,'b (1); [x]:y':1)'cluster 1':-0.75,'c':0.25)'cluster 2';\n", ""))
        self.assertEqual(run(["linkage"], doc), (0, b"0,1,1,2\n3,2,0.25,3\n", ""))
        # The second merge is raised to just above the first, which then is its child.
        self.assertEqual(run(["linkage", "--monotonic"], doc), (0, b"0,1,1,2\n3,2,1.0000000000000002,3\n", ""))

    def test_linkage_of_the_plot_fixtures_and_of_documents_without_merges(self):
        data = os.path.join(ROOT, "tests", "plot", "data")
        cases = [
            # merge 1 joins leaves 0 and 2, merge 2 leaves 1 and 3, merge 3 both clusters
            ([os.path.join(data, "four.json")], "", b"0,2,0.5,2\n1,3,1.25,2\n4,5,3,4\n"),
            ([os.path.join(data, "nulls.json")], "", b"0,1,0,2\n"),
            ([], document([sequence("alone")]), b""),
        ]
        for args, stdin, expected in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual(run(["linkage"] + args, stdin), (0, expected, ""))

    def test_scores_not_finite_and_positive(self):
        # A null score gets the greatest finite height; positive scores count down from the best.
        doc = document([sequence("a"), sequence("b"), sequence("c"),
                        sequence("cluster 1", order=1, ss1=0, ss2=2, distance=20.0),
                        sequence("cluster 2", order=2, ss1=3, ss2=1, distance=None)])
        self.assertEqual(run(["linkage"], doc), (0, b"0,2,0,2\n3,1,0,3\n", ""))
        doc = doc.replace("null", "11.0")
        self.assertEqual(run(["linkage"], doc), (0, b"0,2,0,2\n3,1,9,3\n", ""))
        self.assertEqual(run(["clusters", "--score", "15"], doc)[1], b"identifier,cluster,top\na,1,cluster 1\n"
                                                                      b"b,2,b\nc,1,cluster 1\n")


EVERY_EXPORT = [["linkage"], ["newick"], ["clusters", "--k", "1"], ["aligned"], ["profiles"]]


class StrictDocuments(unittest.TestCase):
    """Documents that no export can use are refused alike by every subcommand."""

    def test_each_refusal_in_every_subcommand(self):
        far = document([sequence("a", [1]), sequence("b", [1]),
                        sequence("cluster 1", [1], order=1, ss1=0, ss2=1, distance=1.7e308),
                        sequence("x", [1]), sequence("cluster 2", [1], order=2, ss1=2, ss2=3, distance=-1.7e308)])
        cases = [
            (document([]), "Error: standard input: the result document's \"sequencelist\" is empty\n"),
            (far, "Error: standard input: the merge scores span -1.7e+308 to 1.7e+308, too far apart for their "
                  "heights to be numbers\n"),
            (SMALL.replace('"distance": -0.5', '"distance": "-0.5"'),
             "Error: standard input: sequence 3: \"distance\" is not a number\n"),
            (SMALL.replace('"distance": -0.5', '"distance": [-0.5]'),
             "Error: standard input: sequence 3: \"distance\" is not a number\n"),
            (SMALL.replace('"distance": -0.5', '"distance": true'),
             "Error: standard input: sequence 3: \"distance\" is not a number\n"),
            (SMALL.replace('"ss2": 1', '"ss2": 1.0'), "Error: standard input: sequence 3: \"ss2\" is not a whole number\n"),
            (SMALL.replace('"ss2": 1', '"ss2": "1"'), "Error: standard input: sequence 3: \"ss2\" is not a whole number\n"),
            (SMALL.replace('"ss2": 1', '"ss2": null'), "Error: standard input: sequence 3: \"ss2\" is not a whole number\n"),
            (SMALL.replace('"alignmentshift": 2', '"alignmentshift": {}'),
             "Error: standard input: sequence 1: \"alignmentshift\" is not a whole number\n"),
            (SMALL.replace('"mergeStyle": 1', '"scoreStyle": "2"'), "Error: standard input: \"scoreStyle\" is not a whole number\n"),
            (SMALL.replace('"trk": [4, 5]', '"trk": [4, "5"]'),
             "Error: standard input: sequence 1, track 0: a value of \"trk\" is not a number\n"),
            (SMALL.replace('"trk": [4, 5]', '"trk": [4, false]'),
             "Error: standard input: sequence 1, track 0: a value of \"trk\" is not a number\n"),
        ]
        for stdin, message in cases:
            for args in EVERY_EXPORT:
                with self.subTest(args=args, message=message):
                    self.assertEqual(run(args, stdin), (1, b"", message))

    def test_every_json_number_form_reads_as_its_value(self):
        # As the tool writes them with shortest round-trip numbers, and forms it never writes.
        doc = document([sequence("a", [1e-07, -0.0, 3.4028235e+38, 7, 1.5e-3]),
                        sequence("b", [-1, 2]),
                        sequence("cluster 1", [0], order=1, ss1=0, ss2=1, distance=-0.0)])
        doc = doc.replace("0.0015", "15E-4").replace(", 7, ", ", 7.0e0, ").replace("-0.0,", "-0,")
        self.assertIn('"distance": -0,', doc)
        self.assertEqual(run(["aligned"], doc), (0, b"identifier,0,1,2,3,4\na,1e-07,-0,3.4028235e+38,7,0.0015\n"
                                                    b"b,-1,2,,,\n", ""))
        self.assertEqual(run(["linkage"], doc), (0, b"0,1,0,2\n", ""))
        self.assertEqual(run(["linkage"], doc.replace('"distance": -0,', '"distance": -1E-7,')), (0, b"0,1,1e-07,2\n", ""))
        self.assertEqual(run(["clusters", "--score", "-1e-7"], doc.replace('"distance": -0,', '"distance": -1.5E-7,')),
                         (0, b"identifier,cluster,top\na,1,a\nb,2,b\n", ""))
        # An integer past 64 bits is still a value.
        self.assertEqual(run(["aligned"], doc.replace("-1, 2", "-1, 100000000000000000000"))[1].splitlines()[2],
                         b"b,-1,1e+20,,,")

    def test_every_text_written_is_valid_utf8(self):
        # "\ud800" comes from the parser as ED A0 80; a raw FF byte is no character either.
        doc = document([sequence("a\ud800b", [1]), sequence("c", [2]),
                        sequence("cluster 1", [1], order=1, ss1=0, ss2=1, distance=-1.0)])
        doc = doc.replace("\\ud800", "\\ud800").replace('"c"', '"c\xff\u00e9"').replace('"cluster 1"', '"\\ud83d\\ude00 1"')
        stdin = doc.encode("utf-8", "surrogatepass").replace("\xff".encode(), b"\xff")
        bad = "a\ufffdb"
        cases = [
            (["newick"], "(a\ufffdb:1,c\ufffd\u00e9:1)'\U0001F600 1';\n"),
            (["clusters", "--k", "2"], "identifier,cluster,top\n%s,1,%s\nc\ufffd\u00e9,2,c\ufffd\u00e9\n" % (bad, bad)),
            (["aligned"], "identifier,0\n%s,1\nc\ufffd\u00e9,2\n" % bad),
            (["profiles"], "identifier,track,kind,0\n\U0001F600 1,0,trk,1\n\U0001F600 1,0,weight,1\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args, stdin), (0, expected.encode(), ""))


class BadArguments(unittest.TestCase):
    def test_each_gives_its_message_and_status_1(self):
        forest = document([sequence("a"), sequence("b")])
        cases = [
            ([], SMALL, "Error: no format given (linkage, newick, clusters, aligned or profiles; see --help)\n"),
            (["tree"], SMALL, "Error: unknown format 'tree' (linkage, newick, clusters, aligned or profiles)\n"),
            (["clusters"], SMALL, "Error: clusters needs --k K or --score S\n"),
            (["clusters", "--k"], SMALL, "Error: --k needs a value\n"),
            (["clusters", "--k", "2x"], SMALL, "Error: --k: not a whole number: '2x'\n"),
            (["clusters", "--score", "nan"], SMALL, "Error: --score: not a finite number: 'nan'\n"),
            (["clusters", "--k", "0"], SMALL, "Error: --k 0: the result allows 1 to 3 clusters\n"),
            (["clusters", "--k", "4"], SMALL, "Error: --k 4: the result allows 1 to 3 clusters\n"),
            (["clusters", "--k", "1", "--score", "0"], SMALL, "Error: give either --k or --score, not both\n"),
            (["clusters", "--k", "1", "--format", "npy"], SMALL, "Error: clusters is not written as npy\n"),
            (["linkage", "--format", "tsv"], SMALL, "Error: linkage is not written as tsv\n"),
            (["linkage", "--format", "xls"], SMALL, "Error: --format: unknown format 'xls' (csv, tsv or npy)\n"),
            (["linkage", "--track", "0"], SMALL, "Error: --track does not apply to linkage\n"),
            (["newick", "--k", "2"], SMALL, "Error: --k does not apply to newick\n"),
            (["aligned", "--order", "name"], SMALL, "Error: --order: 'name' is neither input nor tree\n"),
            (["aligned", "--track", "1"], SMALL, "Error: --track 1: the result has 1 track indices\n"),
            (["aligned", "--track", "-1"], SMALL, "Error: --track: no track index -1\n"),
            (["profiles", "--merges", "1,3"], SMALL, "Error: --merges: no cluster with merge number 3\n"),
            (["profiles", "--merges", "1", "--k", "1"], SMALL, "Error: give either --merges or --k/--score, not both\n"),
            (["linkage", "--fast"], SMALL, "Error: unknown option '--fast' (see --help)\n"),
            (["linkage", "a.json", "b.json"], SMALL, "Error: more than one result document given ('b.json')\n"),
            (["linkage", "/nonexistent/r.json"], SMALL, "Error: cannot open /nonexistent/r.json: No such file or directory\n"),
            (["linkage", "-o", "/nonexistent/z.csv"], SMALL, "Error: cannot create /nonexistent/z.csv: No such file or directory\n"),
            (["linkage"], "{\"sequencelist\":[}", "Error: standard input: not a valid result document (syntax error at byte 17)\n"),
            (["linkage"], "null\n{\"a\":1", "Error: standard input: the result document ends before it is complete\n"),
            (["linkage"], "{\"sequences\":[]}", "Error: standard input: the result document has no \"sequencelist\"\n"),
            (["linkage"], document([sequence("a"), sequence("k", ss1=0, ss2=1)]),
             "Error: standard input: sequence 1 has child 1, which is not an earlier sequence\n"),
            (["linkage"], document([sequence("a"), sequence("b"), sequence("k", ss1=0, ss2=1), sequence("l", ss1=0, ss2=2)]),
             "Error: standard input: sequence 0 is a child of both sequence 2 and sequence 3\n"),
            (["aligned"], document([sequence("a", [1], alignmentshift=2**31)]),
             "Error: standard input: sequence 0 has alignmentshift 2147483648, beyond 32 bits\n"),
            # Arrays and numbers where a sequence or a track belongs hold no fields.
            (["linkage"], '{"sequencelist":[[1],{"ss1":0,"ss2":1,"tracks":[[2],3]}]}',
             "Error: standard input: sequence 0 has child 0, which is not an earlier sequence\n"),
            (["linkage"], '{"sequencelist":[' + "{}," * 131069 + "{}]}",
             "Error: standard input: more than 131069 sequences, more than a result holds\n"),
            (["linkage"], forest, "Error: the sequences of the result form 2 trees; a linkage matrix needs one\n"),
            (["newick"], forest, "Error: the sequences of the result form 2 trees; a Newick tree needs one\n"),

            # Tracks spread over 2^32 columns, or too many rows of a wide frame.
            (["aligned"], document([sequence("a", [1], alignmentshift=-2**31), sequence("b", [1], alignmentshift=2**31 - 1)]),
             "Error: the placed tracks span 4294967296 columns, more than 1048576\n"),
            (["aligned"], document([sequence("a%d" % i, [1], alignmentshift=i * 4000) for i in range(300)]),
             "Error: the placed tracks span 1196001 columns, more than 1048576\n"),
            (["profiles", "--merges", ",".join(["1"] * 300)],
             document([sequence("a", [1]), sequence("b", [1], alignmentshift=900000),
                       sequence("cluster 1", [1], order=1, ss1=0, ss2=1)]),
             "Error: the placed tracks span 900001 columns; 600 rows of them exceed 268435456 cells\n"),
        ]
        for args, stdin, message in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args, stdin), (1, b"", message))

    def test_help_version_and_a_full_output(self):
        code, out, err = run(["--help"])
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith(b"Usage: aligncluster-export FORMAT"))
        self.assertEqual(run(["--version"]), (0, b"aligncluster-export 1.0.0\n", ""))
        with open("/dev/full", "w") as full:
            for args in (["--help"], ["linkage"]):
                result = subprocess.run([EXPORT] + args, input=SMALL.encode(), stdout=full, capture_output=False,
                                        stderr=subprocess.PIPE)
                self.assertEqual(result.returncode, 1, args)
                self.assertTrue(result.stderr.decode().startswith("Error writing standard output"), args)

    def test_a_closed_pipe_is_an_error_not_a_signal(self):
        reader, writer = os.pipe()
        os.close(reader)
        result = subprocess.run([EXPORT, "linkage"], input=SMALL.encode(), stdout=writer, stderr=subprocess.PIPE)
        os.close(writer)
        self.assertEqual((result.returncode, result.stderr), (1, b"Error writing standard output: Broken pipe\n"))


class LargestDocument(unittest.TestCase):
    def test_65535_inputs_in_a_chain_of_merges(self):
        # The deepest tree: every merge adds one input to the cluster before.
        n = 65535
        leaf = ('{"identifier":"s%d","tracks":[{"name":"t","trk":[%d.000000,1.000000],"weight":[1.000000,1.000000],'
                '"active":1}],"order":-1,"ss1":-1,"ss2":-1,"treesize":1,"distance":0.000000,"mirrored":%d,'
                '"alignmentshift":%d}')
        cluster = ('{"identifier":"cluster %d","tracks":[],"order":%d,"ss1":%d,"ss2":%d,"distance":-%d.000000,'
                   '"mirrored":0,"alignmentshift":0}')
        parts = [leaf % (i, i % 7, i % 2, i % 5) for i in range(n)]
        parts += [cluster % (k, k, 0 if k == 1 else n + k - 2, k, k) for k in range(1, n)]
        doc = '{"sequencelist":[' + ",".join(parts) + "]}"
        z = numpy.loadtxt(io.StringIO(run(["linkage"], doc)[1].decode()), delimiter=",", ndmin=2)
        self.assertTrue(hierarchy.is_valid_linkage(z, throw=True))
        self.assertEqual(z[-1].tolist(), [2 * n - 3, n - 1, n - 1, n])
        code, tree, _ = run(["newick"], doc)
        self.assertEqual((code, tree.count(b"("), tree[-15:]), (0, n - 1, b")'cluster 65534';\n"[-15:]))
        code, out, _ = run(["clusters", "--k", "3"], doc)
        self.assertEqual(out.splitlines()[-3:], [b"s65532,1,cluster 65532", b"s65533,2,s65533", b"s65534,3,s65534"])
        code, out, _ = run(["aligned", "--order", "tree", "--format", "npy"], doc)
        rows = numpy.load(io.BytesIO(out))
        self.assertEqual(rows.shape, (n, 6))
        numpy.testing.assert_array_equal(rows[3], [numpy.nan, numpy.nan, numpy.nan, 1, 3, numpy.nan])


def random_monotone_result(n, rng):
    """A result document of n leaves whose scores fall strictly along the merge order."""
    sequences = [sequence("leaf %d" % i) for i in range(n)]
    tops = list(range(n))
    for k in range(1, n):
        a, b = rng.sample(range(len(tops)), 2)
        sequences.append(sequence("cluster %d" % k, order=k, ss1=tops[a], ss2=tops[b], distance=-0.25 * k - rng.random() * 0.1))
        tops = [t for i, t in enumerate(tops) if i not in (a, b)] + [len(sequences) - 1]
    return document(sequences)


def partition(labels):
    groups = {}
    for i, label in enumerate(labels):
        groups.setdefault(label, set()).add(i)
    return sorted(sorted(g) for g in groups.values())


class AgainstScipyAndBiopython(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(ROOT, "examples", "profiles.json"), "rb") as f:
            cls.example = subprocess.run([TOOL, "--quiet"], stdin=f, capture_output=True, check=True).stdout

    def linkage_of(self, doc):
        code, out, err = run(["linkage"], doc)
        self.assertEqual((code, err), (0, ""))
        return numpy.loadtxt(io.StringIO(out.decode()), delimiter=",", ndmin=2)

    def test_the_example_gives_a_valid_linkage_and_tree(self):
        z = self.linkage_of(self.example)
        self.assertEqual(z.shape, (35, 4))
        self.assertTrue(hierarchy.is_valid_linkage(z, throw=True))
        code, tree_text, _ = run(["newick"], self.example)
        tree = Phylo.read(io.StringIO(tree_text.decode()), "newick")
        names = json.loads(self.example)["sequencelist"]
        self.assertEqual(sorted(t.name for t in tree.get_terminals()), sorted(s["identifier"] for s in names[:36]))
        # Lifted heights keep every leaf as far from the root as the root is high.
        depths = [tree.distance(leaf) for leaf in tree.get_terminals()]
        root_height = max(z[:, 2])
        for depth in depths:
            self.assertAlmostEqual(depth, root_height, places=9)
        # The aligned rows, placed again by hand from the document.
        code, out, _ = run(["aligned", "--track", "1", "--format", "npy"], self.example)
        rows = numpy.load(io.BytesIO(out))
        code, table, _ = run(["aligned", "--track", "1"], self.example)
        first = int(table.split(b"\n", 1)[0].split(b",")[1])
        for i, s in enumerate(names[:36]):
            values = s["tracks"][1]["trk"][::-1] if s["mirrored"] else s["tracks"][1]["trk"]
            start = s["alignmentshift"] - first
            numpy.testing.assert_array_equal(rows[i, start:start + len(values)], numpy.float32(values))
            self.assertTrue(numpy.isnan(rows[i, :start]).all() and numpy.isnan(rows[i, start + len(values):]).all())

    def test_flat_clusters_agree_with_scipy_where_heights_grow(self):
        rng = random.Random(15)
        for n in (2, 3, 7, 40):
            doc = random_monotone_result(n, rng)
            z = self.linkage_of(doc)
            self.assertTrue(hierarchy.is_valid_linkage(z, throw=True))
            self.assertTrue(hierarchy.is_monotonic(z))
            for k in range(1, n + 1):
                code, out, _ = run(["clusters", "--k", str(k)], doc)
                ours = [int(line.split(b",")[1]) for line in out.splitlines()[1:]]
                self.assertEqual(len(set(ours)), k)
                # (fcluster's "maxclust" misses some counts; cut_tree cuts at each one.)
                self.assertEqual(partition(ours), partition(hierarchy.cut_tree(z, n_clusters=k)[:, 0]), (n, k))
            for height in z[:, 2]:
                # A cut just above a merge's height keeps it, like a score just below.
                code, out, _ = run(["clusters", "--score", repr(-height - 1e-9)], doc)
                ours = [int(line.split(b",")[1]) for line in out.splitlines()[1:]]
                self.assertEqual(partition(ours), partition(hierarchy.fcluster(z, height + 1e-9, "distance")))

    def test_monotonic_heights_give_fcluster_every_count(self):
        rng = random.Random(23)
        docs = [self.example]
        for n in (3, 12, 40):
            # Scores in no order, with ties: heights fall and repeat along the merges.
            sequences = [sequence("leaf %d" % i) for i in range(n)]
            tops = list(range(n))
            for k in range(1, n):
                a, b = rng.sample(range(len(tops)), 2)
                sequences.append(sequence("cluster %d" % k, order=k, ss1=tops[a], ss2=tops[b],
                                          distance=-rng.choice([0.5, 1.0, 1.0, 2.0, 3.0])))
                tops = [t for i, t in enumerate(tops) if i not in (a, b)] + [len(sequences) - 1]
            docs.append(document(sequences))
        for doc in docs:
            code, out, err = run(["linkage", "--monotonic"], doc)
            z = numpy.loadtxt(io.StringIO(out.decode()), delimiter=",", ndmin=2)
            n = len(z) + 1
            self.assertTrue(hierarchy.is_valid_linkage(z, throw=True) and hierarchy.is_monotonic(z))
            plain = self.linkage_of(doc)
            numpy.testing.assert_array_equal(z[:, [0, 1, 3]], plain[:, [0, 1, 3]])
            self.assertTrue((z[:, 2] >= plain[:, 2]).all())
            # (SciPy's "maxclust" never gives more than n - 2 clusters, even for a linkage of
            # its own: its search never tries the lowest merge's height.)
            for k in range(1, n - 1):
                labels = hierarchy.fcluster(z, k, "maxclust")
                self.assertEqual(len(set(labels)), k, (n, k))
                code, out, _ = run(["clusters", "--k", str(k)], doc)
                ours = [int(line.split(b",")[1]) for line in out.splitlines()[1:]]
                self.assertEqual(partition(ours), partition(labels), (n, k))

    def test_newick_labels_read_back_by_biopython(self):
        # (Biopython ends a quoted label at a doubled quote: "it's" is tested as text above.)
        names = ["plain", "with space", "under_score", "a(b)", "x[1]", "k:v", "semi;colon", "comma,here",
                 "tab\there", 'dq"x', "caf\u00e9-9.5"]
        sequences = [sequence(name) for name in names]
        for k in range(1, len(names)):
            sequences.append(sequence("cluster %d" % k, order=k, ss1=0 if k == 1 else len(names) + k - 2, ss2=k,
                                      distance=-float(k)))
        doc = document(sequences)
        for args in (["newick"], ["newick", "--quote-all"]):
            code, out, err = run(args, doc)
            self.assertEqual((code, err), (0, ""))
            text = out.decode()
            tree = Phylo.read(io.StringIO(text), "newick")
            self.assertEqual([t.name for t in tree.get_terminals()], names, args)
            self.assertEqual(sorted(c.name for c in tree.get_nonterminals()),
                             sorted("cluster %d" % k for k in range(1, len(names))))
        # Only the labels that need them are quoted.
        text = run(["newick"], doc)[1].decode()
        for piece in ("(plain:1,'with space':1)", ",'under_score':", ",'tab\there':", ",'dq\"x':", ",caf\u00e9-9.5:"):
            self.assertIn(piece, text)

def main():
    global EXPORT, TOOL
    EXPORT, TOOL = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)


if __name__ == "__main__":
    main()

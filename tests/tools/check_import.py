#!/usr/bin/env python3
"""End-to-end tests of aligncluster-import: tables and arrays to input documents
(exact output), every bad table and bad option with its message, numbers that read
back to the same single-precision value, and the whole import -> run -> export
pipeline on the bundled table.

    check_import.py IMPORT_BINARY TOOL_BINARY EXPORT_BINARY
"""
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

import numpy

IMPORT = TOOL = EXPORT = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def run(args, stdin=b"", binary=None, cwd=None):
    result = subprocess.run([binary or IMPORT] + args, input=stdin, capture_output=True, cwd=cwd)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


def doc(rows, settings="", names=("values",)):
    """The document the import writes: rows of (identifier, [track values...], [weights] or None)."""
    lines = []
    for identifier, tracks, *weights in rows:
        weight_lists = weights[0] if weights else [[1] * len(t) for t in tracks]
        parts = ",".join('{"name":%s,"trk":[%s],"weight":[%s]}' % (json.dumps(name), ",".join(t), ",".join(map(str, w)))
                         for name, t, w in zip(names, tracks, weight_lists))
        lines.append('{"identifier":%s,"tracks":[%s]}' % (json.dumps(identifier), parts))
    body = ",\n".join(lines)
    return '{"sequencecount":%d,"trackcount":%d%s,"sequences":[\n%s\n]}\n' % (
        len(rows), len(names), settings, body)


class Tables(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def file(self, name, content):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
        return path

    def test_tables_to_documents(self):
        cases = [
            # header detected, ragged rows ended by NA and empty cells, quoted identifier
            ("id,a,b,c\nx,1,2,NA\n\"y, \"\"q\"\"\",0.1,-2.5e-3,7\nz,3,,\n", [],
             doc([("x", [["1", "2"]]), ('y, "q"', [["0.1", "-0.0025", "7"]]), ("z", [["3"]])])),
            # no header, TSV guessed from the first line, blank lines and CRLF
            ("x\t1\t2\r\n\r\ny\t3\t4\t5\r\n", [], doc([("x", [["1", "2"]]), ("y", [["3", "4", "5"]])])),
            # a header of numbers is data unless declared
            ("id,0,1\nx,5,6\n", ["--header"], doc([("x", [["5", "6"]])])),
            ("7,0,1\nx,5,6\n", [], doc([("7", [["0", "1"]]), ("x", [["5", "6"]])])),
            ("x,1,2\n", ["--no-header"], doc([("x", [["1", "2"]])])),
            # missing cells left out
            ("x,1,,nan,2,NaN\n", ["--missing", "skip"], doc([("x", [["1", "2"]])])),
            # column groups: one track each, named by the header
            ("id,p1,p2,q1,q2\nx,1,2,3,4\ny,5,NA,7,8\n", ["--columns", "2-3", "--columns", "4-5"],
             doc([("x", [["1", "2"], ["3", "4"]]), ("y", [["5"], ["7", "8"]])], names=("p1", "q1"))),
            # every setting
            ("x,1\n", ["--mirror", "--score-style", "3", "--normalization", "0", "--merge-style", "0",
                       "--weighting", "0", "--min-common", "0.5", "--cuts", "0.06666"],
             doc([("x", [["1"]])], settings=',"usemirroring":1,"scoreStyle":3,"normalization":0,"mergeStyle":0,'
                                            '"weighting":0,"minCommon":0.5,"cuts":0.06666')),
            ("", [], '{"sequencecount":0,"trackcount":1,"sequences":[\n]}\n'),
        ]
        for text, args, expected in cases:
            with self.subTest(text=text, args=args):
                self.assertEqual(run(args, text.encode()), (0, expected, ""))

    def test_several_files_weights_and_names(self):
        a = self.file("temp.csv", "id,v1,v2\nx,1,2\ny,3\n")
        b = self.file("salt.tsv", "x\t4\ny\t5\t6\n")
        w = self.file("w.csv", "x,2,3\ny,1\n")
        self.assertEqual(run([a, b]), (0, doc([("x", [["1", "2"], ["4"]]), ("y", [["3"], ["5", "6"]])],
                                              names=("temp", "salt")), ""))
        w2 = self.file("w2.csv", "x,1\ny,0.5,2\n")
        self.assertEqual(run([a, b, "--weights", w, "--weights", w2, "--names", "t,s"]),
                         (0, doc([("x", [["1", "2"], ["4"]], [[2, 3], [1]]), ("y", [["3"], ["5", "6"]], [[1], [0.5, 2]])],
                                 names=("t", "s")), ""))

    def test_arrays(self):
        flat = self.file("flat.npy", b"")
        numpy.save(flat, numpy.array([[1, 2.5, numpy.nan], [3, 4, 5]], numpy.float64))
        cube = self.file("cube.npy", b"")
        numpy.save(cube, numpy.arange(8, dtype=numpy.float32).reshape(2, 2, 2))
        ids = self.file("ids.txt", "first\nsecond\n")
        weights = self.file("w.npy", b"")
        numpy.save(weights, numpy.array([[2, 2, numpy.nan], [1, 1, 1]], numpy.float32))
        self.assertEqual(run([flat]), (0, doc([("0", [["1", "2.5"]]), ("1", [["3", "4", "5"]])], names=("flat",)), ""))
        self.assertEqual(run([flat, "--weights", weights, "--identifiers", ids]),
                         (0, doc([("first", [["1", "2.5"]], [[2, 2]]), ("second", [["3", "4", "5"]], [[1, 1, 1]])],
                                 names=("flat",)), ""))
        self.assertEqual(run([cube]), (0, doc([("0", [["0", "1"], ["2", "3"]]), ("1", [["4", "5"], ["6", "7"]])],
                                              names=("cube 0", "cube 1")), ""))

    def test_numbers_read_back_to_the_same_float(self):
        rng = numpy.random.default_rng(15)
        bits = rng.integers(0, 2**32, 3000, dtype=numpy.uint64).astype(numpy.uint32)
        values = bits.view(numpy.float32)
        values = values[numpy.isfinite(values)]
        rows = "".join("r%d,%s\n" % (i, ",".join("%.9g" % v for v in values[i * 100:(i + 1) * 100]))
                       for i in range((len(values) + 99) // 100))
        code, out, err = run(["--no-header"], rows.encode())
        self.assertEqual((code, err), (0, ""))
        back = [numpy.float32(text) for line in out.splitlines()[1:-1]
                for text in line.split('"trk":[')[1].split("]")[0].split(",")]
        self.assertEqual(numpy.array(back, numpy.float32).view(numpy.uint32).tolist(), values.view(numpy.uint32).tolist())
        # the shortest form: 0.1 stays 0.1, and the tool reads the document
        code, out, _ = run([], b"x,0.1,100,1e-45\n")
        self.assertIn('"trk":[0.1,100,1e-45]', out)

    def test_bad_tables_and_options(self):
        long_row = "x," + ",".join(["1"] * 1025) + "\n"
        many_rows = "".join("r%d,1\n" % i for i in range(65536))
        npy_int = self.file("int.npy", b"")
        numpy.save(npy_int, numpy.zeros((2, 2), numpy.int32))
        npy_big = self.file("big.npy", b"")
        numpy.save(npy_big, numpy.zeros((2, 2), ">f4"))
        npy_fortran = self.file("fortran.npy", b"")
        numpy.save(npy_fortran, numpy.asfortranarray(numpy.zeros((2, 3), numpy.float32)))
        npy_1d = self.file("line.npy", b"")
        numpy.save(npy_1d, numpy.zeros(3, numpy.float32))
        npy_wide = self.file("wide.npy", b"")
        numpy.save(npy_wide, numpy.zeros((1, 1025), numpy.float32))
        npy_gap = self.file("gap.npy", b"")
        numpy.save(npy_gap, numpy.array([[1, numpy.nan, 2]], numpy.float32))
        short = self.file("short.npy", b"")
        with open(npy_wide, "rb") as f, open(short, "wb") as cut:
            cut.write(f.read()[:200])
        two = self.file("two.csv", "x,1\n")
        other = self.file("other.csv", "y,1\n")
        cases = [
            ([], b"x,1,abc\n", "Error: standard input, line 1, column 3: 'abc' is not a number\n"),
            ([], b"id,a\nx,1\ny,1x\n", "Error: standard input, line 3, column 2: '1x' is not a number\n"),
            ([], b"x,1e39\n", "Error: standard input, line 1, column 2: 1e39 is beyond single precision\n"),
            (["--no-header"], b"x,0x10\n", "Error: standard input, line 1, column 2: '0x10' is not a number\n"),
            (["--no-header"], b"x,inf\n", "Error: standard input, line 1, column 2: 'inf' is not a number\n"),
            ([], long_row.encode(), "Error: standard input, line 1, column 1026: more than 1024 values in one track\n"),
            ([], many_rows.encode(), "Error: standard input, line 65536: more than 65535 rows (sequences)\n"),
            ([], b"x,1,,2\n", "Error: standard input, line 1, column 4: a value after the missing cell in column 3 "
                              "(--missing skip leaves missing cells out)\n"),
            ([], b"id,a\nx,1,2\n", "Error: standard input, line 2: 3 cells, more than the 2 of the header row\n"),
            ([], b'x,"1\n', "Error: standard input, line 1: a quoted cell is never closed\n"),
            ([], b'"x"y,1\n', "Error: standard input, line 1, column 1: text after a quoted cell\n"),
            ([npy_int], b"", "Error: %s: the array holds '<i4'; float32 or float64, little-endian (<f4, <f8), are read\n" % npy_int),
            ([npy_big], b"", "Error: %s: the array holds '>f4'; float32 or float64, little-endian (<f4, <f8), are read\n" % npy_big),
            ([npy_fortran], b"", "Error: %s: the array is in Fortran order; save it in C order\n" % npy_fortran),
            ([npy_1d], b"", "Error: %s: the array has 1 dimensions; 2 (sequences x positions) or 3 (sequences x tracks x positions) are read\n" % npy_1d),
            ([npy_wide], b"", "Error: %s, row 0, position 1024: more than 1024 values in one track\n" % npy_wide),
            ([npy_gap], b"", "Error: %s, row 0, position 2: a value after the NaN at position 1 (--missing skip leaves NaN out)\n" % npy_gap),
            ([short], b"", "Error: %s: the array ends before its row 1\n" % short),
            ([two.replace("two", "nothere")], b"", "Error: cannot open %s: No such file or directory\n" % two.replace("two", "nothere")),
            ([two, other], b"", "Error: %s, line 1: identifier 'y' where %s has 'x'\n" % (other, two)),
            ([two, "--weights", other], b"", "Error: %s, line 1: identifier 'y' where %s has 'x'\n" % (other, two)),
            ([two, "--names", "a,b"], b"", "Error: --names gives 2 names for 1 tracks\n"),
            ([two, "--weights", two, "--weights", two], b"", "Error: 2 weight tables for 1 value tables; give one for each\n"),
            (["--score-style", "4"], b"", "Error: --score-style 4: outside 0 to 3\n"),
            (["--merge-style", "x"], b"", "Error: --merge-style: not a whole number: 'x'\n"),
            (["--cuts", "1"], b"", "Error: --cuts 1: outside 0 to 1 (1 excluded)\n"),
            (["--min-common", "-0.1"], b"", "Error: --min-common -0.1: outside 0 to 1\n"),
            (["--missing", "zero"], b"", "Error: --missing: 'zero' is neither end nor skip\n"),
            (["--columns", "1-3"], b"", "Error: --columns 1-3: a range of value columns, from column 2 on (column 1 is the identifier)\n"),
            (["--columns", "3"], b"", "Error: --columns: '3' is not a range A-B\n"),
            (["--format", "xlsx"], b"", "Error: --format: unknown format 'xlsx' (csv, tsv or npy)\n"),
            (["--cuts"], b"", "Error: --cuts needs a value\n"),
            (["--fast"], b"", "Error: unknown option '--fast' (see --help)\n"),
            (["--format", "npy"], b"", "Error: a .npy array is read from a file, not standard input\n"),
        ]
        for args, stdin, message in cases:
            with self.subTest(args=args, stdin=stdin[:20]):
                self.assertEqual(run(args, stdin), (1, "", message))

    def test_help_version_and_full_output(self):
        code, out, err = run(["--help"])
        self.assertTrue(out.startswith("Usage: aligncluster-import") and code == 0 and err == "")
        self.assertEqual(run(["--version"]), (0, "aligncluster-import 1.0.0\n", ""))
        with open("/dev/full", "w") as full:
            for args in (["--help"], []):
                result = subprocess.run([IMPORT] + args, input=b"x,1\n", stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(result.returncode, 1)
                self.assertTrue(result.stderr.startswith(b"Error writing standard output"), result.stderr)


def run_on_terminal(binary, args, typed):
    """The binary with a pseudo-terminal as standard input, `typed` already in its line
    buffer and ended by the end-of-file character."""
    master, terminal = os.openpty()
    os.write(master, typed + b"\x04")
    result = subprocess.run([binary] + args, stdin=terminal, capture_output=True, timeout=120)
    os.close(terminal)
    os.close(master)
    return result.returncode, result.stdout.decode(), result.stderr.decode()


class Terminal(unittest.TestCase):
    def test_a_notice_when_standard_input_is_a_terminal(self):
        self.assertEqual(run_on_terminal(IMPORT, [], b"x,1\n"),
                         (0, doc([("x", [["1"]])]),
                          "aligncluster-import: reading a table from standard input (Ctrl-D ends it; see --help)\n"))
        code, out, err = run_on_terminal(EXPORT, ["linkage"], b'{"sequencelist":[]}\n')
        self.assertEqual((code, out, err), (0, "", "aligncluster-export: reading a result document from standard "
                                                  "input (Ctrl-D ends it; see --help)\n"))
        self.assertEqual(run([], b"x,1\n")[2], "")  # a pipe gets none


class Pipeline(unittest.TestCase):
    def test_the_bundled_table_through_the_tool_and_back(self):
        table = os.path.join(ROOT, "examples", "shapes.csv")
        code, document, err = run([table, "--mirror"])
        self.assertEqual((code, err), (0, ""))
        result = subprocess.run([TOOL, "--quiet"], input=document.encode(), capture_output=True)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        code, aligned, err = run(["aligned"], result.stdout, binary=EXPORT)
        self.assertEqual((code, err), (0, ""))
        with open(table) as f:
            rows = [line.rstrip("\n").split(",") for line in f][1:]
        placed = [line.split(",") for line in aligned.splitlines()]
        self.assertEqual([p[0] for p in placed[1:]], [r[0] for r in rows])
        # Every row holds its own values, forwards or reversed, in one unbroken run.
        for row, line in zip(rows, placed[1:]):
            own = [float(v) for v in row[1:] if v not in ("", "NA")]
            cells = [float(v) for v in line[1:] if v != ""]
            self.assertIn(cells, (own, own[::-1]))


def main():
    global IMPORT, TOOL, EXPORT
    IMPORT, TOOL, EXPORT = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1], verbosity=1)


if __name__ == "__main__":
    main()

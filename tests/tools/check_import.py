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
import resource
import subprocess
import sys
import tempfile
import unittest

import numpy

IMPORT = TOOL = EXPORT = None
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def limit_memory():
    """A limit of 6 GB of address space: a length from a file is never allocated before it is checked."""
    resource.setrlimit(resource.RLIMIT_AS, (6 << 30, 6 << 30))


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
        lines.append('{"identifier":%s,"tracks":[%s]}' % (json.dumps(identifier, ensure_ascii=False), parts))
    body = ",\n".join(lines)
    return '{"sequencecount":%d,"trackcount":%d%s,"sequences":[\n%s\n]}\n' % (
        len(rows), len(names), settings, body)


SMALL_VALUES_WARNING = ("Warning: %d value%s nonzero and below 0.001 in magnitude: the six decimals of the result "
                        "document keep fewer than four of their significant digits (aligncluster --exact-numbers "
                        "writes them exactly)\n")


def npy_bytes(dictionary, data=b""):
    """A .npy file (version 1.0) with the dictionary text as given, padded as NumPy pads it."""
    text = dictionary.encode()
    text += b" " * ((64 - (10 + len(text) + 1) % 64) % 64) + b"\n"
    return b"\x93NUMPY\x01\x00" + len(text).to_bytes(2, "little") + text + data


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
        w2 = self.file("w2.csv", "x,1\ny,4,2\n")
        self.assertEqual(run([a, b, "--weights", w, "--weights", w2, "--names", "t,s"]),
                         (0, doc([("x", [["1", "2"], ["4"]], [[2, 3], [1]]), ("y", [["3"], ["5", "6"]], [[1], [4, 2]])],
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
        small = int(numpy.count_nonzero((values != 0) & (numpy.abs(values) < numpy.float32(0.001))))
        self.assertEqual((code, err), (0, SMALL_VALUES_WARNING % (small, "s are")))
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
            ([], b"id,a\nx,1\ny,1x\n", "Error: standard input, line 3, column 2: '1x' is not a number\n"),
            ([], b"x,1e39\n", "Error: standard input, line 1, column 2: 1e39 is beyond single precision\n"),
            (["--no-header"], b"x,1\ny,0x10\n", "Error: standard input, line 2, column 2: '0x10' is not a number\n"),
            (["--no-header"], b"x,1\ny,inf\n", "Error: standard input, line 2, column 2: 'inf' is not a number\n"),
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

    def test_text_as_it_comes(self):
        one = doc([("x", [["1", "2"]]), ("y", [["3"]])])
        cases = [
            # a byte order mark is skipped, in a file that holds nothing else too
            (b"\xef\xbb\xbfx,1,2\ny,3\n", one),
            (b"\xef\xbb\xbf", '{"sequencecount":0,"trackcount":1,"sequences":[\n]}\n'),
            (b"\xef\xbb\xbfx\t1\t2\ny\t3\n", one),
            # LF, CR LF and a CR alone end lines, also at the end and mixed
            (b"x,1,2\ry,3\r", one),
            (b"x,1,2\r\ny,3", one),
            (b"x,1,2\r\r\ny,3\n\r", one),
            # a line break in a quoted identifier is kept as LF
            (b'"a\r\nb",1\n', doc([("a\nb", [["1"]])]).replace("a\\nb", "a\\u000ab")),
            # identifiers in UTF-8 pass as they are
            ("Zürich,1\n東京,2\n".encode(), doc([("Zürich", [["1"]]), ("東京", [["2"]])])),
            # negative zero keeps its sign: the tool reads -0 as +0, -0.0 as -0
            (b"x,-0.000,0,-0\n", doc([("x", [["-0.0", "0", "-0.0"]])])),
        ]
        for stdin, expected in cases:
            with self.subTest(stdin=stdin):
                self.assertEqual(run([], stdin), (0, expected, ""))
        ids = self.file("ids.txt", b"\xef\xbb\xbffirst\r\nsecond\rthird\n")
        flat = self.file("flat.npy", b"")
        numpy.save(flat, numpy.zeros((3, 1), numpy.float32))
        self.assertEqual(run([flat, "--identifiers", ids]),
                         (0, doc([("first", [["0"]]), ("second", [["0"]]), ("third", [["0"]])], names=("flat",)), ""))

    def test_negative_zero_reaches_the_tool(self):
        code, document, _ = run([], b"x,-0.000,1\ny,1,-0\n")
        self.assertEqual(code, 0)
        result = subprocess.run([TOOL, "--quiet"], input=document.encode(), capture_output=True)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        leaves = json.loads(result.stdout)["sequencelist"][:2]
        signs = [[numpy.signbit(v) for v in leaf["tracks"][0]["trk"]] for leaf in leaves]
        self.assertEqual(signs, [[True, False], [False, True]])
        self.assertIn(b'"trk":[-0.000000,1.000000]', result.stdout)

    def test_small_values_warned_of_once(self):
        cases = [
            (b"x,0.001,-0.001,0,-0,1e6\n", ""),
            (b"x,0.000999,1\n", SMALL_VALUES_WARNING % (1, " is")),
            (b"x,-1e-30,0.0005\ny,1e-45,2\n", SMALL_VALUES_WARNING % (3, "s are")),
        ]
        for stdin, warning in cases:
            with self.subTest(stdin=stdin):
                code, out, err = run([], stdin)
                self.assertEqual((code, err), (0, warning))
                self.assertTrue(out.startswith('{"sequencecount"'))
        # the remedy the warning names keeps every digit
        code, document, _ = run([], b"x,0.0001234567,-0.0\ny,2,3\n")
        result = subprocess.run([TOOL, "--quiet", "--exact-numbers"], input=document.encode(), capture_output=True)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertIn(b'"trk":[0.0001234567,-0.0]', result.stdout)
        # weights are whole numbers and never warned of
        w = self.file("w.csv", "x,1,1\n")
        v = self.file("v.csv", "x,5,6\n")
        self.assertEqual(run([v, "--weights", w])[2], "")

    def test_text_faults_named_with_their_place(self):
        five_thousand = "1" * 5000
        cases = [
            (b"x,2\x00junk\n", "Error: standard input, line 1, column 2: a zero byte in the cell '2\\0junk' (a table is "
                               "read as UTF-8 text; convert the file's encoding)\n"),
            # UTF-16 text shows as zero bytes
            ("x,1\n".encode("utf-16-le"), "Error: standard input, line 1, column 1: a zero byte in the cell "
                                          "'x\\0' (a table is read as UTF-8 text; convert the file's encoding)\n"),
            (b'x,"1\r\n\tb"\ny,3\n', None),  # a header row: no number in it
            (b'x,1\ny,"2\x01\r\nb"\n', "Error: standard input, line 2, column 2: '2\\x01\\nb' is not a number\n"),
            (b"x,1\ny,\x7f\n", "Error: standard input, line 2, column 2: '\\x7F' is not a number\n"),
            (("x,%s\n" % five_thousand).encode(),
             "Error: standard input, line 1, column 2: %s... is beyond single precision\n" % five_thousand[:40]),
            (("y,1\nx,a%s\n" % five_thousand).encode(),
             "Error: standard input, line 2, column 2: 'a%s...' is not a number\n" % five_thousand[:39]),
            (b"x\xff,1\n", "Error: standard input, line 1, column 1: the identifier 'x\\xFF' is not UTF-8 (byte 2); "
                           "convert the file's encoding to UTF-8\n"),
            (b"a,1\n\xc0\x80,1\n", "Error: standard input, line 2, column 1: the identifier '\\xC0\\x80' is not UTF-8 "
                                   "(byte 1); convert the file's encoding to UTF-8\n"),
            (b"a\xed\xa0\x80b,1\n", "Error: standard input, line 1, column 1: the identifier 'a\\xED\\xA0\\x80b' is not "
                                    "UTF-8 (byte 2); convert the file's encoding to UTF-8\n"),
        ]
        for case in cases:
            if not isinstance(case, tuple) or case[1] is None:
                continue
            stdin, message = case
            with self.subTest(stdin=stdin[:30]):
                self.assertEqual(run([], stdin), (1, "", message))
        # a long cell is cut after a character, never inside one
        code, out, err = run([], ("x,1\ny,1é%s\n" % ("é" * 30)).encode())
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, "Error: standard input, line 2, column 2: '1%s...' is not a number\n" % ("é" * 20))
        # names from a header, from --names and identifiers from a file
        header = self.file("h.csv", b"id,\xe9t\xe9\nx,1\n")
        self.assertEqual(run([header, "--header", "--columns", "2-2"]),
                         (1, "", "Error: %s, line 1, column 2: the column name '\\xE9t\\xE9' is not UTF-8 (byte 1); "
                                 "convert the file's encoding to UTF-8\n" % header))
        ids = self.file("ids.txt", b"first\nsec\xffond\n")
        flat = self.file("flat.npy", b"")
        numpy.save(flat, numpy.zeros((2, 1), numpy.float32))
        self.assertEqual(run([flat, "--identifiers", ids]),
                         (1, "", "Error: %s, line 2: the identifier 'sec\\xFFond' is not UTF-8 (byte 4); convert the "
                                 "file's encoding to UTF-8\n" % ids))
        self.assertEqual(run(["--names", b"t\xff"], b"x,1\n"),
                         (1, "", "Error: --names: the track name 't\\xFF' is not UTF-8 (byte 2); give the names in "
                                 "UTF-8\n"))
        latin = os.path.join(self.folder.name.encode(), b"d\xe9j\xe0.csv")
        with open(latin, "wb") as f:
            f.write(b"x,1\n")
        self.assertEqual(run([latin]), (1, "", "Error: a file name: the track name 'd\\xE9j\\xE0' is not UTF-8 (byte 2); "
                                               "rename the file or give --names\n"))
        # an identifier that differs between tables is shown escaped
        a = self.file("a.csv", "x\x01,1\n")
        b = self.file("b.csv", "x\t,1\n")
        self.assertEqual(run([a, b]), (1, "", "Error: %s, line 1: identifier 'x' where %s has 'x\\x01'\n" % (b, a)))

    def test_weights_the_merge_reads_as_given(self):
        values = self.file("v.csv", "x,1,2,3\ny,4,5\n")
        flat = self.file("v.npy", b"")
        numpy.save(flat, numpy.ones((1, 3), numpy.float32))
        array_weights = self.file("w.npy", b"")
        numpy.save(array_weights, numpy.array([[1, 2.5, 1]], numpy.float32))
        cases = [
            ("x,1,0.5,1\ny,1,1\n", "Error: {w}, line 1, column 3: weight 0.5 is not a whole number (the merge counts "
                                   "weights as whole numbers)\n"),
            ("x,1,1,1\ny,1,1e-3\n", "Error: {w}, line 2, column 3: weight 1e-3 is not a whole number (the merge "
                                    "counts weights as whole numbers)\n"),
            ("x,1,1,40000\ny,1,1\n", "Error: {w}, line 1, column 4: weight 40000 is beyond the merge's 16-bit range "
                                     "(-32768 to 32767)\n"),
            ("x,1,1\ny,1,1\n", "Error: {w}, line 1: 2 weights for the 3 values of {v}\n"),
            ("x,1,1,1,1\ny,1,1\n", "Error: {w}, line 1: 4 weights for the 3 values of {v}\n"),
            ("x,1,1,1\n", "Error: {w} has 1 rows, {v} has 2\n"),
        ]
        for text, message in cases:
            with self.subTest(weights=text):
                w = self.file("w.csv", text)
                self.assertEqual(run([values, "--weights", w]), (1, "", message.format(w=w, v=values)))
        # as many weights as values, but a missing cell in other places
        skipped = self.file("s.csv", "x,1,,3\n")
        w = self.file("w.csv", "x,1,1,\n")
        self.assertEqual(run(["--missing", "skip", skipped, "--weights", w]),
                         (1, "", "Error: %s, line 1: track 1 has a value at position 2 in %s but the weight at "
                                 "position 1 (every weight must stand in the place of its value)\n" % (w, skipped)))
        gap = self.file("gap.npy", b"")
        numpy.save(gap, numpy.array([[1, numpy.nan, 3]], numpy.float32))
        self.assertEqual(run(["--missing", "skip", skipped, "--weights", gap])[0], 0)
        w = self.file("w.csv", "x,32767,-0,2.0\ny,1,1\n")
        self.assertEqual(run([values, "--weights", w])[0], 0)
        self.assertEqual(run([flat, "--weights", array_weights]),
                         (1, "", "Error: %s, row 0, position 1: weight 2.5 is not a whole number (the merge counts "
                                 "weights as whole numbers)\n" % array_weights))

    def test_arrays_checked_before_they_are_read(self):
        data = numpy.ones(2, numpy.float32).tobytes()
        # AddressSanitizer's shadow memory does not fit under the limit: a sanitizer build
        # runs without it (and an allocation it cannot make fails there too).
        memory_limit = limit_memory
        if subprocess.run([IMPORT, "--version"], capture_output=True, preexec_fn=limit_memory).returncode != 0:
            memory_limit = None
        zero_tracks = self.file("zero.npy", b"")
        numpy.save(zero_tracks, numpy.zeros((2, 0, 3), numpy.float32))
        cases = [
            ("{'descr': '<f4', 'descr': '<f8', 'fortran_order': False, 'shape': (1, 2), }",
             "the .npy header gives 'descr' twice"),
            ("{'descr': '<f4', 'fortran_order': False, 'shape': (1, 2), 'shape': (2, 1), }",
             "the .npy header gives 'shape' twice"),
            ("{'descr': '<f4', 'fortran_order': False, 'shape': (1, 2), 'extra': 1}",
             "the .npy header has an unknown key 'extra'"),
            ("{'descr': '<f4', 'shape': (1, 2), }", "the .npy header has no 'fortran_order'"),
            ("{'descr': '<f4', 'fortran_order': False, 'shape': (1, 2) }x", "a .npy header that cannot be read"),
            ("{'descr': '<f4', 'fortran_order': Maybe, 'shape': (1, 2), }", "a .npy header that cannot be read"),
            ("{'descr': '<f4', 'fortran_order': False, 'shape': (1, two), }", "a .npy shape that cannot be read"),
            ("{'descr': '<f4', 'fortran_order': False, 'shape': (1, 99999999999999), }",
             "a .npy shape that cannot be read"),
            ("{'descr': '<f4', 'fortran_order': False, 'shape': (65535, 65535, 0), }",
             "65535 rows of 65535 tracks, more than 16777216 tracks in all"),
            # rows longer than a file holds are read a piece at a time
            ("{'descr': '<f4', 'fortran_order': False, 'shape': (1, 4294967296), }",
             "the array ends before its row 1"),
            ("{'descr': '<f8', 'fortran_order': False, 'shape': (3, 1099511627775), }",
             "the array ends before its row 1"),
        ]
        for dictionary, fault in cases:
            with self.subTest(dictionary=dictionary):
                path = self.file("a.npy", npy_bytes(dictionary, data))
                result = subprocess.run([IMPORT, path], capture_output=True, preexec_fn=memory_limit)
                self.assertEqual((result.returncode, result.stdout, result.stderr.decode()),
                                 (1, b"", "Error: %s: %s\n" % (path, fault)))
        self.assertEqual(run([zero_tracks]),
                         (1, "", "Error: %s: the array has 0 tracks (its middle axis is empty)\n" % zero_tracks))
        # NumPy's own headers in every form it writes: versions 1, 2 and 3
        for version in ((1, 0), (2, 0), (3, 0)):
            with self.subTest(version=version):
                path = os.path.join(self.folder.name, "v.npy")
                with open(path, "wb") as f:
                    numpy.lib.format.write_array(f, numpy.array([[1.5, -0.0]], numpy.float32), version=version)
                self.assertEqual(run([path]), (0, doc([("0", [["1.5", "-0.0"]])], names=("v",)), ""))

    def test_wide_tables_as_they_come(self):
        cases = [
            # pandas' default index: the header's first cell is empty; numbers as column names
            (b",0,1,2\n0,5,6,7\n1,8,NA,\n", [], doc([("0", [["5", "6", "7"]]), ("1", [["8"]])])),
            (b",a,b\nr1,1,2\n", [], doc([("r1", [["1", "2"]])])),
            # an empty first cell over a row with a missing value stays data
            (b",1,\nx,2\n", [], doc([("", [["1"]]), ("x", [["2"]])])),
            # equal groups, named by the header over their first column
            (b"id,t0,t1,t2,s0,s1,s2\nx,1,2,3,4,5,6\ny,7,8,NA,9,NA,NA\n", ["--tracks", "2"],
             doc([("x", [["1", "2", "3"], ["4", "5", "6"]]), ("y", [["7", "8"], ["9"]])], names=("t0", "s0"))),
            (b"x,1,2,3\ny,4,5,6\n", ["--tracks", "3"],
             doc([("x", [["1"], ["2"], ["3"]]), ("y", [["4"], ["5"], ["6"]])],
                 names=("values 2-2", "values 3-3", "values 4-4"))),
            # text columns left out, also between the groups' columns
            (b"id,city,a,b,kind,c,d\nx,Paris,1,2,big,3,4\ny,,5,6,NA,7,8\n", ["--skip-text", "--tracks", "2"],
             doc([("x", [["1", "2"], ["3", "4"]]), ("y", [["5", "6"], ["7", "8"]])], names=("a", "c"))),
            (b"id,city,a,b\nx,Paris,1,2\n", ["--skip-text"], doc([("x", [["1", "2"]])])),
            (b"id,a,b,c,d\nx,1,2,3,4\n", ["--track-columns", "2-3,4-5"],
             doc([("x", [["1", "2"], ["3", "4"]])], names=("a", "c"))),
            (b"id,city,a,b\nx,Paris,1,2\n", ["--track-columns", "2-4", "--skip-text"],
             doc([("x", [["1", "2"]])], names=("city",))),
            (b"id,a,city,b,c\nx,1,Paris,2,3\n", ["--skip-text", "--tracks", "3"],
             doc([("x", [["1"], ["2"], ["3"]])], names=("a", "b", "c"))),
            # a group reaches into longer rows without a header
            (b"x,1\ny,2,3,4\n", ["--columns", "2-3", "--columns", "4-9"],
             doc([("x", [["1"], []]), ("y", [["2", "3"], ["4"]])], names=("values 2-3", "values 4-9"))),
        ]
        for stdin, args, expected in cases:
            with self.subTest(stdin=stdin, args=args):
                self.assertEqual(run(args, stdin), (0, expected, ""))

    def test_wide_table_faults(self):
        cases = [
            ([], b"id,city,a\nx,Paris,1\n", "Error: standard input, line 2, column 2: the column \"city\" holds text "
                                            "('Paris'); --skip-text leaves such columns out\n"),
            ([], b"x,1,abc\n", "Error: standard input, line 1, column 3: the column holds text ('abc'); --skip-text "
                               "leaves such columns out\n"),
            # text in a value column after the first row is a bad number, --skip-text or not
            (["--skip-text"], b"id,city,a\nx,Paris,1\ny,Rome,z\n",
             "Error: standard input, line 3, column 3: 'z' is not a number\n"),
            (["--tracks", "2"], b"id,a,b,c\nx,1,2,3\n",
             "Error: --tracks 2: the 3 value columns of standard input do not form 2 tracks of equal width\n"),
            (["--tracks", "2"], b"x,1,2\ny,1,2,3,4\n",
             "Error: standard input, line 2: 5 cells, more than the 3 of the first row (--tracks splits those)\n"),
            (["--tracks", "0"], b"", "Error: --tracks 0: a number of tracks from 1 on\n"),
            (["--tracks", "2", "--columns", "2-3"], b"",
             "Error: --tracks and --columns (or --track-columns) both choose the columns of the tracks; give one\n"),
            (["--track-columns", "2-3,4"], b"", "Error: --track-columns: '4' is not a range A-B\n"),
            (["--long", "--tracks", "2"], b"", "Error: --long reads the tracks and weights from the table's columns; "
                                               "--tracks, --columns and --weights apply to wide tables\n"),
        ]
        for args, stdin, message in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual(run(args, stdin), (1, "", message))

    def test_long_tables(self):
        two = doc([("x", [["4", "5"], ["6", "7"]], [[2, 1], [1, 1]]), ("y", [[], ["1"]], [[], [1]])],
                  names=("t", "s"))
        cases = [
            # any row order; tracks and sequences in the order they first appear
            (b"id,track,position,value,weight\nx,t,1,5,1\nx,t,0,4,2\ny,s,0,1,1\nx,s,3,7,1\nx,s,2,6,1\n", [], two),
            # columns by name, in any order and case; pandas' index left out
            (b",Weight,VALUE,pos,track,identifier\n0,1,5,1,t,x\n1,2,4,0,t,x\n2,1,1,0,s,y\n3,1,7,3,s,x\n4,1,6,2,s,x\n",
             [], two),
            # without a header: identifier, position, value; a track starts at its lowest position
            (b"x,11,5\nx,10,4\ny,0,1\n", [], doc([("x", [["4", "5"]]), ("y", [["1"]])])),
            (b"x,0,4,a\nx,1,5,a\n", [], doc([("x", [["4", "5"]])], names=("a",))),
            # gaps and missing values close up with --missing skip
            (b"x,0,1\nx,2,3\nx,3,NA\nx,5,4\n", ["--missing", "skip"], doc([("x", [["1", "3", "4"]])])),
            (b"x,0,1\nx,1,NA\n", [], doc([("x", [["1"]])])),
            # other columns left out with --skip-text
            (b"id,note,position,value\nx,hello,0,1\n", ["--skip-text"], doc([("x", [["1"]])])),
        ]
        for stdin, args, expected in cases:
            with self.subTest(stdin=stdin, args=args):
                self.assertEqual(run(["--long"] + args, stdin), (0, expected, ""))
        # the tool clusters it, the empty track included
        result = subprocess.run([TOOL, "--quiet"], input=two.encode(), capture_output=True)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual([s["identifier"] for s in json.loads(result.stdout)["sequencelist"]], ["x", "y", "cluster 1"])
        faults = [
            (b"x,0,1\nx,2,3\n", "Error: standard input, line 2: a value at position 2 of identifier 'x' after the "
                                "missing one at position 1 (--missing skip closes gaps)\n"),
            (b"x,0,NA\nx,1,3\n", "Error: standard input, line 2: a value at position 1 of identifier 'x' after the "
                                 "missing one at position 0 (--missing skip closes gaps)\n"),
            (b"x,0,1\ny,0,1\nx,0,2\n", "Error: standard input, line 3: position 0 of identifier 'x' given again "
                                       "(first on line 1)\n"),
            (b"x,0,1,a\nx,0,1,b\nx,0,2,a\n", "Error: standard input, line 3: position 0 of identifier 'x', track "
                                                "'a' given again (first on line 1)\n"),
            (b"x,-1,1\n", "Error: standard input, line 1, column 2: position '-1' is not a whole number from 0 on\n"),
            (b"x,0,1\nx,1.5,1\n", "Error: standard input, line 2, column 2: position '1.5' is not a whole number "
                                  "from 0 on\n"),
            (b"x,0\n", "Error: standard input, line 1: 2 cells; a long table without a header has an identifier, a "
                       "position and a value, and then a track and a weight, in this order\n"),
            (b"x,0,1\nx,1,2,t,1,9\n", "Error: standard input, line 2: 6 cells, more than the 3 columns of the table\n"),
            (b"x,0,1,t,0.5\n", "Error: standard input, line 1, column 5: weight 0.5 is not a whole number (the merge "
                               "counts weights as whole numbers)\n"),
            (b"id,position,value,note\nx,0,1,a\n", "Error: standard input, line 1, column 4: the columns of a long "
                                                   "table are identifier, position, value, track and weight; 'note' "
                                                   "is none of them (--skip-text leaves other columns out)\n"),
            (b"id,position,value,Value\nx,0,1,2\n", "Error: standard input, line 1, column 4: a second 'Value' "
                                                    "column\n"),
            (b"id,value,track\nx,1,a\n", "Error: standard input, line 1: a long table needs identifier, position and "
                                         "value columns\n"),
            ((",".join(["x", "0", "1"]) + "\n" + "".join("x,%d,1\n" % p for p in range(1, 1025))).encode(),
             "Error: standard input, line 1025: more than 1024 values in one track\n"),
        ]
        for stdin, message in faults:
            with self.subTest(stdin=stdin[:40]):
                self.assertEqual(run(["--long"], stdin), (1, "", message))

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
        code, out, err = run_on_terminal(EXPORT, ["linkage"], b'{"sequencelist":[{}]}\n')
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

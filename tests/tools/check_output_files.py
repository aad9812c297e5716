#!/usr/bin/env python3
"""Output files of the side tools (-o FILE): a file takes the place of an existing one
only when the run succeeded. An error after the reading has started, or a write that
fails, leaves the old file byte for byte as it was and no temporary beside it.

    check_output_files.py IMPORT_BINARY EXPORT_BINARY PLOT_BINARY TOOL_BINARY
"""
import os
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

IMPORT = EXPORT = PLOT = TOOL = None

OLD = b"the file as it was before the run\n"
TABLE = "a,1,2,3,4\nb,2,3,4,5\nc,5,4,3,2\n"
SHORT_TABLE = "a,1,2,3\n"
HALF_WEIGHTS = "a,1,1,1,1\nb,1,0.5,1,1\nc,1,1,1,1\n"


def limited_file_size(limit):
    """A child whose writes past `limit` bytes fail (EFBIG) instead of raising SIGXFSZ."""
    def prepare():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return prepare


class OutputFiles(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name
        self.out_dir = os.path.join(self.dir, "out")
        os.mkdir(self.out_dir)
        with open(self.path("table.csv"), "w") as f:
            f.write(TABLE)
        with open(self.path("short.csv"), "w") as f:
            f.write(SHORT_TABLE)
        self.run_tool([IMPORT, "table.csv", "-o", "input.json"])
        with open(self.path("input.json"), "rb") as f:
            done = subprocess.run([TOOL, "--quiet"], stdin=f, capture_output=True, check=True)
        with open(self.path("result.json"), "wb") as f:
            f.write(done.stdout)

    def tearDown(self):
        self.scratch.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def run_tool(self, command, preexec_fn=None):
        return subprocess.run(command, cwd=self.dir, stdin=subprocess.DEVNULL, capture_output=True,
                              preexec_fn=preexec_fn)

    def commands(self, target):
        """Each side tool, writing `target`, on input that works."""
        return {
            "import": [IMPORT, "table.csv", "-o", target],
            "export": [EXPORT, "aligned", "-o", target, "result.json"],
            "plot": [PLOT, "-o", target, "result.json"],
        }

    def assert_only_old_file(self, target):
        with open(target, "rb") as f:
            self.assertEqual(f.read(), OLD)
        self.assertEqual(os.listdir(self.out_dir), [os.path.basename(target)])

    def test_an_error_after_reading_keeps_the_old_file(self):
        target = os.path.join(self.out_dir, "f.out")
        with open(self.path("half.csv"), "w") as f:
            f.write(HALF_WEIGHTS)
        leaf = '{"identifier":"%s","tracks":[{"trk":[1]}],"alignmentshift":%d}'
        documents = {
            "forest.json": '{"sequencelist":[%s,%s]}' % (leaf % ("a", 0), leaf % ("b", 0)),
            "empty.json": '{"sequencelist":[]}',
            "wide.json": '{"sequencelist":[%s,%s]}' % (leaf % ("a", -2**31), leaf % ("b", 2**31 - 1)),
            "far.json": '{"sequencelist":[%s]}' % (leaf % ("a", 2**31)),
        }
        for name, text in documents.items():
            with open(self.path(name), "w") as f:
                f.write(text)
        cases = [
            ([EXPORT, "clusters", "--k", "99", "-o", target, "result.json"],
             "Error: --k 99: the result allows 1 to 3 clusters\n"),
            ([EXPORT, "aligned", "--track", "3", "-o", target, "result.json"],
             "Error: --track 3: the result has 1 track indices\n"),
            ([EXPORT, "profiles", "--merges", "1,7", "-o", target, "result.json"],
             "Error: --merges: no cluster with merge number 7\n"),
            ([EXPORT, "linkage", "-o", target, "forest.json"],
             "Error: the sequences of the result form 2 trees; a linkage matrix needs one\n"),
            ([EXPORT, "newick", "-o", target, "empty.json"],
             "Error: empty.json: the result document's \"sequencelist\" is empty\n"),
            ([EXPORT, "aligned", "-o", target, "wide.json"],
             "Error: the placed tracks span 4294967296 columns, more than 1048576\n"),
            ([EXPORT, "aligned", "-o", target, "far.json"],
             "Error: far.json: sequence 0 has alignmentshift 2147483648, beyond 32 bits\n"),
            ([PLOT, "--track", "5", "-o", target, "result.json"], "Error: --track 5: the result has 1 track indices\n"),
            ([PLOT, "--profiles", "9", "-o", target, "result.json"],
             "Error: --profiles: no cluster with merge number 9\n"),
            ([PLOT, "-o", target, "far.json"],
             "Error: far.json: sequence 0 has alignmentshift 2147483648, beyond 32 bits\n"),
            ([IMPORT, "table.csv", "short.csv", "-o", target], "Error: short.csv has 1 rows, table.csv has 3\n"),
            ([IMPORT, "table.csv", "--weights", "half.csv", "-o", target],
             "Error: half.csv, line 2, column 3: weight 0.5 is not a whole number (the merge counts weights as whole "
             "numbers)\n"),
            ([IMPORT, "--names", "x", "-o", target, "table.csv", "short.csv"],
             "Error: short.csv has 1 rows, table.csv has 3\n"),
        ]
        for command, message in cases:
            with self.subTest(command=command):
                with open(target, "wb") as f:
                    f.write(OLD)
                done = self.run_tool(command)
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()), (1, b"", message))
                self.assert_only_old_file(target)

    def test_a_failed_write_keeps_the_old_file(self):
        target = os.path.join(self.out_dir, "f.out")
        messages = {
            "import": "Error writing %s: File too large\n",
            "export": "Error writing %s: File too large\n",
            "plot": "Error: cannot write %s: File too large\n",
        }
        for name, command in self.commands(target).items():
            with self.subTest(tool=name):
                with open(target, "wb") as f:
                    f.write(OLD)
                done = self.run_tool(command, preexec_fn=limited_file_size(16))
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()),
                                 (1, b"", messages[name] % target))
                self.assert_only_old_file(target)

    def test_success_replaces_the_file_with_the_whole_output(self):
        target = os.path.join(self.out_dir, "f.out")
        for name, command in self.commands(target).items():
            with self.subTest(tool=name):
                expected = self.run_tool([part for part in command if part not in ("-o", target)]).stdout
                self.assertGreater(len(expected), 0)
                with open(target, "wb") as f:
                    f.write(OLD)
                os.chmod(target, 0o640)
                done = self.run_tool(command)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"", b""))
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), expected)
                self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)
                self.assertEqual(os.listdir(self.out_dir), ["f.out"])
                os.remove(target)

    def test_new_file_symbolic_link_and_device(self):
        kept = os.path.join(self.dir, "kept.out")
        link = os.path.join(self.out_dir, "link.out")
        for name, command in self.commands(link).items():
            with self.subTest(tool=name, target="link"):
                for stale in (kept, link):
                    if os.path.lexists(stale):
                        os.remove(stale)
                with open(kept, "wb") as f:
                    f.write(OLD)
                os.symlink(kept, link)
                self.assertEqual(self.run_tool(command).returncode, 0)
                # The file the link names is replaced; the link stays a link.
                self.assertTrue(os.path.islink(link))
                with open(kept, "rb") as f:
                    self.assertNotEqual(f.read(), OLD)
                self.assertEqual(sorted(os.listdir(self.dir)), sorted(
                    ["out", "table.csv", "short.csv", "input.json", "result.json", "kept.out"]))
        os.remove(link)
        fresh = os.path.join(self.out_dir, "new.out")
        for name, command in self.commands(fresh).items():
            with self.subTest(tool=name, target="new file"):
                self.assertEqual(self.run_tool(command).returncode, 0)
                umask = os.umask(0)
                os.umask(umask)
                self.assertEqual(stat.S_IMODE(os.stat(fresh).st_mode), 0o666 & ~umask)
                self.assertEqual(os.listdir(self.out_dir), ["new.out"])
                os.remove(fresh)
        # A device is written as it is: there is nothing to rename over it.
        for name, command in self.commands("/dev/null").items():
            with self.subTest(tool=name, target="/dev/null"):
                done = self.run_tool(command)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))


def main():
    global IMPORT, EXPORT, PLOT, TOOL
    IMPORT, EXPORT, PLOT, TOOL = (os.path.abspath(binary) for binary in sys.argv[1:5])
    unittest.main(argv=sys.argv[:1], verbosity=1)


if __name__ == "__main__":
    main()

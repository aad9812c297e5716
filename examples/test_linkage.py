#!/usr/bin/env python3
"""Tests of linkage.py on small result documents (run from the project root)."""
import io
import json
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import linkage  # noqa: E402

FIXTURES = os.path.join(HERE, "..", "tests", "plot", "data")


def sequence(order=-1, ss1=-1, ss2=-1, treesize=1, distance=0.0):
    return {"identifier": "s", "tracks": [], "order": order, "ss1": ss1, "ss2": ss2,
            "cutstart": 0, "cutend": 0, "treesize": treesize, "distance": distance,
            "mirrored": 0, "shift": 0, "alignmentshift": 0}


class LinkageMatrix(unittest.TestCase):
    def test_four_leaves(self):
        # Merge 1 joins leaves 0 and 2, merge 2 leaves 1 and 3, merge 3 both clusters.
        rows = linkage.linkage_matrix(linkage.read_result(os.path.join(FIXTURES, "four.json")))
        self.assertEqual(rows, [[0, 2, 0.5, 2], [1, 3, 1.25, 2], [4, 5, 3.0, 4]])

    def test_first_child_keeps_its_place_and_clusters_are_numbered_by_merge(self):
        # The first merge joins 0 and 1 into cluster 3; the second joins cluster 3 (from the
        # smaller slot, so first) with leaf 2.
        document = {"sequencelist": [sequence(), sequence(), sequence(),
                                     sequence(1, 0, 1, 2, -2.0), sequence(2, 3, 2, 3, -7.5)]}
        self.assertEqual(linkage.linkage_matrix(document), [[0, 1, 2.0, 2], [3, 2, 7.5, 3]])

    def test_positive_scores_are_measured_down_from_the_highest(self):
        # Cross-correlation style: higher is better, heights count down from the best score.
        document = {"sequencelist": [sequence(), sequence(), sequence(),
                                     sequence(1, 0, 2, 2, 20.0), sequence(2, 3, 1, 3, 11.0)]}
        self.assertEqual(linkage.linkage_matrix(document), [[0, 2, 0.0, 2], [3, 1, 9.0, 3]])

    def test_null_lines_are_skipped_and_a_null_score_gets_the_greatest_height(self):
        rows = linkage.linkage_matrix(linkage.read_result(os.path.join(FIXTURES, "nulls.json")))
        self.assertEqual(rows, [[0, 1, 0.0, 2]])
        document = {"sequencelist": [sequence(), sequence(), sequence(),
                                     sequence(1, 0, 1, 2, -1.0), sequence(2, 3, 2, 3, None)]}
        self.assertEqual(linkage.linkage_matrix(document)[1], [3, 2, 1.0, 3])

    def test_no_merges(self):
        self.assertEqual(linkage.linkage_matrix({"sequencelist": []}), [])
        self.assertEqual(linkage.linkage_matrix({"sequencelist": [sequence()]}), [])

    def test_command_line_reads_a_file_or_standard_input(self):
        path = os.path.join(FIXTURES, "four.json")
        expected = "0 2 0.5 2\n1 3 1.25 2\n4 5 3.0 4\n"
        script = os.path.join(HERE, "linkage.py")
        by_file = subprocess.run([sys.executable, script, path], capture_output=True, text=True)
        with open(path) as stream:
            by_stdin = subprocess.run([sys.executable, script], stdin=stream, capture_output=True, text=True)
        self.assertEqual((by_file.returncode, by_file.stdout), (0, expected))
        self.assertEqual((by_stdin.returncode, by_stdin.stdout), (0, expected))

    def test_a_closed_pipe_gives_one_line_and_status_1(self):
        reader, writer = os.pipe()
        os.close(reader)
        script = os.path.join(HERE, "linkage.py")
        with open(os.path.join(FIXTURES, "four.json")) as stream:
            result = subprocess.run([sys.executable, script], stdin=stream, stdout=writer, stderr=subprocess.PIPE,
                                    text=True)
        os.close(writer)
        self.assertEqual((result.returncode, result.stderr), (1, "Error writing standard output: Broken pipe\n"))

    def test_read_result_takes_a_stream(self):
        text = "null\n" + json.dumps({"sequencelist": [sequence()]})
        self.assertEqual(len(linkage.read_result(io.StringIO(text))["sequencelist"]), 1)


if __name__ == "__main__":
    unittest.main(verbosity=1)

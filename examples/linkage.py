#!/usr/bin/env python3
"""Turns an aligncluster result document into a SciPy-style linkage matrix.

The export tool does this, and more, without Python (`aligncluster-export linkage`,
CSV or .npy); this script stays as a small model of the mapping in plain Python.

    aligncluster < examples/profiles.json | python3 examples/linkage.py
    python3 examples/linkage.py result.json

prints one line per merge, n - 1 lines in merge order, each "child child height size":

- leaves (input sequences) are numbered 0 .. n-1 in input order, and the cluster made by
  merge k (its "order") is numbered n + k - 1, as in a SciPy linkage matrix;
- the children are the cluster's "ss1" and "ss2", in that order;
- size is the number of input sequences below the cluster ("treesize").

How the score maps to a height. A cluster's "distance" is the score of its merge, and in
every score style a higher score is a better match (in the default style 1 the scores
are squared differences negated, so they are 0 or below). A linkage matrix wants the
opposite: small heights for close pairs, never below 0. The height is therefore

    height = top - distance,   top = the larger of 0 and the highest merge score,

which is -distance in style 1. A merge whose score is not finite ("null" in the
document) gets the greatest finite height. The clustering merges aligned and merged
profiles, so a later merge can score higher than an earlier one: the heights need not
grow along the tree (SciPy's is_monotonic then says False; dendrogram still draws it).

Only the standard library is used. To get a NumPy array:
    numpy.array(linkage_matrix(read_result(path)))
"""
import json
import math
import os
import sys


def read_result(stream_or_path):
    """The result document as Python data. The tool writes one "null" line for every
    JSON null of its input ahead of the document; those lines are skipped."""
    if isinstance(stream_or_path, str):
        with open(stream_or_path, encoding="utf-8", errors="replace") as stream:
            text = stream.read()
    else:
        text = stream_or_path.read()
    while text.startswith("null\n"):
        text = text[len("null\n"):]
    return json.loads(text)


def merge_height(top, distance, fallback):
    if distance is None or not math.isfinite(distance):
        return fallback
    return top - distance


def linkage_matrix(document):
    """Rows [child, child, height, size] of every merge, in merge order."""
    sequences = document["sequencelist"]
    leaves = [p for p, s in enumerate(sequences) if s["ss1"] == -1]
    clusters = sorted((p for p, s in enumerate(sequences) if s["ss1"] != -1),
                      key=lambda p: sequences[p]["order"])
    n = len(leaves)
    number = {p: k for k, p in enumerate(leaves)}
    for p in clusters:
        number[p] = n + sequences[p]["order"] - 1

    scores = [sequences[p]["distance"] for p in clusters]
    finite = [d for d in scores if d is not None and math.isfinite(d)]
    top = max([0.0] + finite)
    fallback = max([top - d for d in finite], default=0.0)

    rows = []
    for p in clusters:
        s = sequences[p]
        rows.append([number[s["ss1"]], number[s["ss2"]],
                     merge_height(top, s["distance"], fallback), s["treesize"]])
    return rows


def main(argv):
    document = read_result(argv[1] if len(argv) > 1 and argv[1] != "-" else sys.stdin)
    try:
        for child1, child2, height, size in linkage_matrix(document):
            print(child1, child2, repr(float(height)), size)
        sys.stdout.flush()
    except BrokenPipeError:
        # A reader that went away (head, a closed pipe): one line, not a traceback.
        sys.stderr.write("Error writing standard output: Broken pipe\n")
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())  # nothing more to flush
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

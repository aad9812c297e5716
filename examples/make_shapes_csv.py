#!/usr/bin/env python3
"""Writes examples/shapes.csv: a table as a user might hold their profiles, one row per
profile (an identifier, then its values), rows of different lengths padded with NA.
Eighteen noisy windows of the three shapes of make_profiles.py, some reversed; the
identifier tells the shape, the start in the base profile and the orientation.
Deterministic: the same file every run.

Usage: python3 examples/make_shapes_csv.py > examples/shapes.csv
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_profiles import BASE_LENGTH, SHAPES  # noqa: E402

COPIES_PER_SHAPE = 6
SEED = 15


def main():
    rng = random.Random(SEED)
    rows = []
    for name, shape in SHAPES:
        for k in range(COPIES_PER_SHAPE):
            length = rng.randint(40, 56)
            start = rng.randint(0, BASE_LENGTH - length)
            values = [shape(start + i) + rng.gauss(0.0, 0.15) for i in range(length)]
            reversed_copy = rng.random() < 0.4
            if reversed_copy:
                values.reverse()
            label = "%s-%d start %d%s" % (name, k, start, " reversed" if reversed_copy else "")
            rows.append((label, ["%.2f" % v for v in values]))
    rng.shuffle(rows)
    width = max(len(values) for _, values in rows)
    print("identifier," + ",".join("p%d" % (i + 1) for i in range(width)))
    for label, values in rows:
        print(label + "," + ",".join(values + ["NA"] * (width - len(values))))


if __name__ == "__main__":
    main()

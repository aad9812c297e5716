#!/usr/bin/env python3
"""Writes a realistic input document on standard output: noisy, shifted and partly
mirrored copies of a few profile shapes. Deterministic for given arguments.

  make_document.py N [--length MIN MAX] [--tracks T] [--mirroring] [--seed S]

Each sequence is a window of one of five base shapes, taken at a random start, with
Gaussian noise on every value, reversed for about a third of the sequences, and unit
weights. Lengths run from MIN to MAX (16 ... 1024 in the ladder), tracks 1 ... 4.
"""
import argparse
import math
import random
import sys

MAX_TRACK_LENGTH = 1024


def base_shapes(length, rng):
    """Five shapes of the given length, each a sum of a few bumps and a slow trend."""
    shapes = []
    for _ in range(5):
        bumps = [(rng.uniform(0, length), rng.uniform(length / 40, length / 8), rng.uniform(1, 8))
                 for _ in range(rng.randint(2, 4))]
        trend = rng.uniform(-2.0, 2.0) / length
        shapes.append([1.0 + trend * x + sum(h * math.exp(-((x - c) / w) ** 2) for c, w, h in bumps)
                       for x in range(length)])
    return shapes


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("n", type=int)
    parser.add_argument("--length", type=int, nargs=2, default=[16, 1024], metavar=("MIN", "MAX"))
    parser.add_argument("--tracks", type=int, default=1)
    parser.add_argument("--mirroring", action="store_true")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    low, high = args.length
    if not (1 <= low <= high <= MAX_TRACK_LENGTH and 1 <= args.tracks and 0 <= args.n <= 65535):
        parser.error("need 1 <= MIN <= MAX <= 1024, at least one track and 0 <= N <= 65535")

    rng = random.Random(args.seed)
    base_length = high + high // 4
    shapes = [base_shapes(base_length, rng) for _ in range(args.tracks)]
    out = sys.stdout
    out.write('{"sequencecount":%d,"trackcount":%d,"usemirroring":%d,"sequencelist":['
              % (args.n, args.tracks, 1 if args.mirroring else 0))
    for s in range(args.n):
        shape = rng.randrange(5)
        length = rng.randint(low, high)
        start = rng.randint(0, base_length - length)
        reverse = rng.random() < 1 / 3
        tracks = []
        for t in range(args.tracks):
            values = [shapes[t][shape][start + i] + rng.gauss(0.0, 0.3) for i in range(length)]
            if reverse:
                values.reverse()
            tracks.append('{"name":"track%d","trk":[%s],"weight":[%s]}'
                          % (t, ",".join("%.3f" % v for v in values), ",".join(["1"] * length)))
        out.write('%s{"identifier":"p%d shape %d start %d%s","tracks":[%s]}'
                  % ("," if s else "", s, shape, start, " reversed" if reverse else "", ",".join(tracks)))
    out.write("]}\n")


if __name__ == "__main__":
    main()

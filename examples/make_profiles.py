#!/usr/bin/env python3
"""Writes examples/profiles.json: noisy, shifted and partly mirrored copies of three
profile shapes, two tracks each, unit weights. Deterministic: the same file every run.

Each copy is a window of a longer base profile. Its identifier tells where it came from,
"<shape>-<k> start <s>" plus " reversed" for a mirrored copy, so a reader can check the
tree and the alignment shifts against the truth:
  a copy that starts at base position s lies at alignmentshift -s relative to a copy that
  starts at 0, when both end up in the same cluster frame and neither is mirrored.

Usage: python3 examples/make_profiles.py > examples/profiles.json
"""
import json
import math
import random
import sys

BASE_LENGTH = 72
COPIES_PER_SHAPE = 12
SEED = 20240611


def bump(x):
    """Two peaks of different heights on a flat floor."""
    return 1.0 + 6.0 * math.exp(-((x - 24) / 5.0) ** 2) + 3.0 * math.exp(-((x - 46) / 4.0) ** 2)


def ramp(x):
    """A slow rise that ends in a sharp drop: asymmetric, so its mirror image differs."""
    return 0.5 + (x / 10.0 if x < 52 else max(0.0, 5.2 - (x - 52) * 1.3))


def wave(x):
    """A damped oscillation."""
    return 4.0 + 3.0 * math.sin(x / 3.5) * math.exp(-x / 60.0)


SHAPES = [("bump", bump), ("ramp", ramp), ("wave", wave)]


def track(values, name):
    return {"name": name, "trk": [round(v, 3) for v in values], "weight": [1] * len(values)}


def main():
    rng = random.Random(SEED)
    sequences = []
    for shape_name, shape in SHAPES:
        base = [shape(x) for x in range(BASE_LENGTH)]
        slope = [base[i + 1] - base[i] if i + 1 < BASE_LENGTH else 0.0 for i in range(BASE_LENGTH)]
        for k in range(COPIES_PER_SHAPE):
            length = rng.randint(48, 60)
            start = rng.randint(0, BASE_LENGTH - length)
            reversed_copy = k % 3 == 2
            signal = [base[start + i] + rng.gauss(0.0, 0.15) for i in range(length)]
            gradient = [slope[start + i] + rng.gauss(0.0, 0.05) for i in range(length)]
            if reversed_copy:
                signal.reverse()
                gradient.reverse()
            identifier = f"{shape_name}-{k:02d} start {start}" + (" reversed" if reversed_copy else "")
            sequences.append({
                "identifier": identifier,
                "tracks": [track(signal, "signal"), track(gradient, "gradient")],
            })
    order = list(range(len(sequences)))
    rng.shuffle(order)  # interleave the shapes, as real input would
    document = {
        "sequencecount": len(sequences),
        "trackcount": 2,
        "usemirroring": 1,
        "scoreStyle": 1,
        "normalization": 3,
        "sequencelist": [sequences[i] for i in order],
    }
    json.dump(document, sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()

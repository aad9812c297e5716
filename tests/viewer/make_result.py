#!/usr/bin/env python3
"""Writes a result document of aligncluster without running the clustering, for pages
too large to cluster in a test (65535 profiles take minutes to cluster).

The document has the tool's form: the settings, then every input sequence and every
cluster in merge order, one line, "%f" numbers. The tree joins neighbours in rounds
(input 0 with 1, 2 with 3, ..., then those clusters pairwise), so every subtree holds a
block of consecutive inputs; the merge scores fall along the merge order, a round's
below the one before. Each block of
inputs shares one wave shape, each input is shifted by 0 to 4 and every fifth one is
mirrored (its values stored reversed, as the tool stores them).

Usage: make_result.py LEAVES TRACKS LENGTH OUTPUT
"""
import math
import random
import sys

SEED = 20261220


def shape_values(leaf, leaves, track, length, rng):
    group = leaf * 8 // leaves
    phase = group * 0.8 + track * 0.5
    return [math.sin(k / length * 2 * math.pi * (1 + group % 3) + phase) * (1 + group) + rng.uniform(-0.2, 0.2)
            for k in range(length)]


def track_text(name, values):
    numbers = ",".join("%f" % v for v in values)
    weights = ",".join("1.000000" for _ in values)
    return '{"name":"%s","trk":[%s],"weight":[%s],"active":1}' % (name, numbers, weights)


def sequence_text(identifier, tracks, order, ss1, ss2, treesize, distance, mirrored, shift, alignmentshift):
    return ('{"identifier":"%s","tracks":[%s],"order":%d,"ss1":%d,"ss2":%d,"cutstart":0,"cutend":0,'
            '"treesize":%d,"distance":%f,"mirrored":%d,"shift":%d,"alignmentshift":%d}'
            % (identifier, ",".join(tracks), order, ss1, ss2, treesize, distance, mirrored, shift, alignmentshift))


def main():
    leaves, track_count, length, output = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    rng = random.Random(SEED)
    pieces = []
    first_tracks = []
    for leaf in range(leaves):
        mirrored = 1 if leaf % 5 == 4 else 0
        tracks = []
        for t in range(track_count):
            values = shape_values(leaf, leaves, t, length, rng)
            tracks.append(track_text("track %d" % t, values[::-1] if mirrored else values))
        first_tracks.append(tracks)
        pieces.append(sequence_text("profile %d" % leaf, tracks, -1, -1, -1, 1, 0.0, mirrored, 0, rng.randint(0, 4)))
    # Clusters: neighbours joined round by round; a cluster's tracks are its first
    # input's, which is all a reader of the tree needs.
    level = [(p, 1, first_tracks[p]) for p in range(leaves)]
    position = leaves
    order = 0
    round_number = 0
    while len(level) > 1:
        joined = []
        round_number += 1
        for i in range(0, len(level) - 1, 2):
            (a, size_a, tracks), (b, size_b, _) = level[i], level[i + 1]
            order += 1
            score = -round_number - 0.9 * i / len(level)
            pieces.append(sequence_text("cluster %d" % order, tracks, order, a, b, size_a + size_b, score, 0, 0, 0))
            joined.append((position, size_a + size_b, tracks))
            position += 1
        if len(level) % 2 == 1:
            joined.append(level[-1])
        level = joined
    with open(output, "w") as out:
        out.write('{"mergeStyle":1,"scoreStyle":1,"normalization":3,"weighting":1,"usemirroring":1,'
                  '"cuts":0.066660,"minCommon":0.200000,"sequencelist":[')
        out.write(",".join(pieces))
        out.write("]}")


if __name__ == "__main__":
    main()

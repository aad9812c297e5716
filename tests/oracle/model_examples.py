#!/usr/bin/env python3
"""The model on small cases worked out by hand, so that the oracle does not merely agree
with the tool: statistics, the four measures under each normalisation, both merge styles,
the shift range, the realignment of a mirrored subtree and the all-pairs progress."""

import math
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import model  # noqa: E402


def track(values, weights=None):
    t = model.Track()
    t.trk_len = len(values)
    t.trk[:len(values)] = [model.f32(v) for v in values]
    weights = [1] * len(values) if weights is None else weights
    t.weight[:len(weights)] = [float(w) for w in weights]
    t.weight_len = len(weights)
    model.Model.refresh(t)
    return t


class Statistics(unittest.TestCase):
    def test_three_values(self):
        t = track([3, -5, 2])
        self.assertEqual((t.max, t.min, t.sum, t.avg), (5.0, -5.0, 0.0, 0.0))
        self.assertEqual("%f" % t.deviation, "4.358899")

    def test_one_value_and_none(self):
        t = track([-2])
        self.assertEqual((t.max, t.min, t.sum, t.avg, t.deviation), (2.0, -2.0, -2.0, -2.0, 0.0))
        t = track([])
        self.assertEqual((t.max, t.sum, t.avg, t.deviation), (0.0, 0.0, 0.0, 0.0))


class Measures(unittest.TestCase):
    A = [1, 2, 3]
    B = [2, 3, 4]
    CASES = [  # normType, scoreType, shift, score
        (0, 0, 0, 20.0), (0, 1, 0, -3.0), (0, 2, 0, -3.0), (0, 3, 0, 1.0),
        (0, 0, 1, 11.0), (0, 1, 1, -21.0), (0, 2, 1, -16.0), (0, 3, 1, 0.0),
        (0, 0, -1, 13.0), (0, 1, -1, -17.0),
        (1, 0, 0, model.f32(20 / 3)), (2, 0, 0, model.f32(20 / 15)), (3, 0, 0, 5.0),
        (3, 1, 0, -0.1875), (1, 3, 0, 1.0), (2, 3, 0, 1.0),
        (0, 4, 0, model.SENTINEL), (0, -1, 0, model.SENTINEL),
    ]

    def test_table(self):
        for normType, scoreType, shift, expected in self.CASES:
            m = model.Model()
            m.normType, m.scoreType = normType, scoreType
            with self.subTest(normType=normType, scoreType=scoreType, shift=shift):
                self.assertEqual(m.calcTrkScore(track(self.A), track(self.B), shift), expected)

    def test_tracks_apart(self):
        A, B = track([1, 1]), track([1, 1])
        for scoreType, expected in ((0, 0.0), (1, -4.0), (2, 0.0), (3, model.SENTINEL)):
            m = model.Model()
            m.normType, m.scoreType = 0, scoreType
            self.assertEqual(m.calcTrkScore(A, B, 3), expected)

    def test_negative_average_does_not_scale(self):
        m = model.Model()
        m.normType = 1
        A, B = track([-10]), track([2])
        self.assertEqual(m.divisor(A, B), 2.0)

    def test_fast_scorer_is_the_definition(self):
        for scoreType in range(5):
            for normType in range(4):
                m = model.Model()
                m.normType, m.scoreType = normType, scoreType
                A, B = track([1, -2.5, 3, 0.1, 7]), track([2, 3, 40])
                scorer = m.track_scorer(A, B)
                for s in range(-7, 6):
                    self.assertEqual(repr(scorer(s)), repr(m.calcTrkScore(A, B, s)))


class ShiftRange(unittest.TestCase):
    CASES = [  # minCommon, lenA, lenB, (s0, s1)
        (0.2, 10, 20, (-8, 18)), (0.2, 5, 5, (-4, 4)), (1, 3, 5, (0, 2)), (0.8, 4, 4, (0, 0)),
        (1.5, 4, 4, (1, 0)), (2, 3, 10, (3, 4)), (0, 3, 4, (-3, 4)),
        (-1e39, 3, 4, (-1025, 1025)), (1e39, 0, 4, (1, 0)),
    ]

    def test_table(self):
        for minCommon, lenA, lenB, expected in self.CASES:
            m = model.Model()
            m.minCommon = model.f32(minCommon)
            self.assertEqual(m.shift_range(lenA, lenB), expected, (minCommon, lenA, lenB))


class TrackMerge(unittest.TestCase):
    CASES = [  # mergeStyle, weighting, shift, values, weights
        (1, 1, 1, [4, 3, 4, 3], [1, 2, 2, 1]),
        (0, 1, 1, [2, 3, 4, 1.5], [2, 2, 2, 2]),
        (0, 0, 1, [2, 3, 4, 1.5], [2, 2, 2, 2]),
        (1, 1, -1, [1, 3, 4, 6], [1, 2, 2, 1]),
    ]

    def test_table(self):
        for mergeStyle, weighting, shift, values, weights in self.CASES:
            m = model.Model()
            m.mergeStyle, m.weighting = mergeStyle, weighting
            dst = model.Track()
            cuts = m.mergeTrack(dst, track([1, 2, 3]), track([4, 5, 6]), shift)
            self.assertEqual(dst.trk[:dst.trk_len], values)
            self.assertEqual(dst.weight[:dst.trk_len], weights)
            self.assertEqual(cuts, (0, 0))

    def test_tracks_apart_keep_the_gap(self):
        for mergeStyle, gap in ((0, -100.0), (1, 0.0)):
            m = model.Model()
            m.mergeStyle = mergeStyle
            dst = model.Track()
            m.mergeTrack(dst, track([1, 2]), track([7, 8]), 4)
            self.assertEqual(dst.trk_len, 4)
            self.assertEqual(dst.weight[2:4], [gap, gap])
            self.assertEqual(dst.trk[2:4], [0.0, 0.0])

    def test_zero_weights_give_nan(self):
        dst = model.Track()
        model.Model().mergeTrack(dst, track([1], [0]), track([2], [0]), 0)
        self.assertTrue(math.isnan(dst.trk[0]))

    def test_weight_sums_stored_whole_and_read_back_saturated(self):
        m = model.Model()
        m.cuts = 0.0
        big = model.Track()
        m.mergeTrack(big, track([1], [20000]), track([3], [20000]), 0)
        self.assertEqual(big.weight[0], 40000.0)
        again = model.Track()
        m.mergeTrack(again, big, track([5]), 0)
        self.assertEqual(again.weight[0], 32768.0)
        self.assertEqual(again.trk[0], model.f32((2.0 * 32767 + 5) / 32768))

    def test_trimming_from_sixteen(self):
        m = model.Model()
        A = track([1, 2, 3, 4], [1, 16, 16, 1])
        dst = model.Track()
        self.assertEqual(m.mergeTrack(dst, A, track([]), 0), (1, 1))
        self.assertEqual(dst.trk[:dst.trk_len], [2.0, 3.0])


class Mirroring(unittest.TestCase):
    def realigned(self, shift):
        """X of the leaves Y1, Y2 (length 3) at `shift`, mirrored and then unmirrored:
        the offsets of Y1 and Y2 after each step."""
        m = model.Model()
        m.trackcount = 1
        for k in range(3):
            m.sequences.append(model.Sequence(k))
        m.tracks = [track([1, 2, 3]), track([1, 2, 3]), track([0, 0, 0, 0])]
        Y1, Y2, X = m.sequences
        X.ss1, X.ss2, X.shift = 0, 1, shift
        Y1.alignmentshift, Y2.alignmentshift = (1, 0) if shift > 0 else (0, 1)
        m.mirror_realign(X)
        after_mirror = (Y1.alignmentshift, Y2.alignmentshift, Y1.mirrored, Y2.mirrored)
        m.mirror_realign(X)
        return after_mirror, (Y1.alignmentshift, Y2.alignmentshift, Y1.mirrored, Y2.mirrored)

    def test_shift_one_moves_one_further(self):
        self.assertEqual(self.realigned(1), ((1, 1, 1, 1), (2, 0, 0, 0)))

    def test_shift_minus_one_comes_back(self):
        self.assertEqual(self.realigned(-1), ((1, 0, 1, 1), (0, 1, 0, 0)))


class Run(unittest.TestCase):
    def test_empty_object(self):
        out, err, status = model.run(b"{}")
        self.assertEqual(status, 0)
        self.assertEqual(len(out), 135)
        self.assertIn("Sequences: -1\nTracks: -1\n", err)

    def test_three_sequences_progress(self):
        doc = (b'{"sequencecount":3,"trackcount":1,"l":[' +
               b",".join(b'{"t":[{"trk":[%d,2]}]}' % k for k in range(3)) + b"]}")
        out, err, status = model.run(doc)
        progress = [line for line in err.split("\n") if line.startswith("Progress")]
        self.assertEqual(progress, ["Progress: 0%", "Progress: 33%", "Progress: 83%"])

    def test_text_cut_before_a_character(self):
        self.assertEqual(model.cut_text(b"a" * 127 + "\u00e9".encode(), 128), b"a" * 127)
        self.assertEqual(model.cut_text(b"a" * 130, 128), b"a" * 128)

    def test_decimal_text_rounds_once(self):
        # just above the midpoint of 1 and 1 + 2^-23, whose nearest double is the midpoint
        # itself: through double it would round to even, to 1
        text = "1.000000059604644775390626"
        self.assertEqual(model.f32(float(text)), 1.0)
        self.assertEqual(model.text_to_f32(text), 1 + 2 ** -23)
        self.assertEqual(model.text_to_f32("1e39"), math.inf)
        self.assertEqual(model.text_to_f32("1e-46"), 0.0)
        self.assertEqual(model.int_to_f32(16777217), 16777216.0)
        self.assertEqual(model.int_to_f32(2 ** 60 + 2 ** 36 + 1), 2 ** 60 + 2 ** 37)
        self.assertEqual(model.text_to_f32("1073741888.0000000000001"), 2 ** 30 + 128)


if __name__ == "__main__":
    unittest.main()

/*
 * Checks the similarity measures of two tracks against tables worked out by hand and against a
 * slow definition that visits each position of the union. Shift s pairs position p of A with
 * position p + s of B throughout. The ranges, the divisor and the deviation floor that the scores
 * rest on have tests of their own. The randomised test at the end compares bits, so the order of
 * additions, the place of each division and the rounding to float are all fixed; changing one of
 * them in a measure means changing Definition too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "compare/similarity.h"
#include "track_fixtures.h"

namespace {

const float nan_value = std::numeric_limits<float>::quiet_NaN();
const float inf_value = std::numeric_limits<float>::infinity();

struct ScoreCase {
    std::vector<float> a, b;
    int s, normType, scoreType;
    float expected;
};

TEST(Similarity, ScoresOfTheTableOfCases) {
    const std::vector<float> A = {1, 2, 3}, B = {2, 3, 4};
    // For A and B at shift 1 the overlap gives 1 * 3 + 2 * 4 = 11. The union adds the 2 of B on
    // the left and the 3 of A on the right, so style 1 is -(4 + 4 + 4 + 9) = -21. Style 2 keeps
    // only the overlap's 4 + 4 and multiplies by 4 / 2, union over overlap: -16. Style 3 sums the
    // standardised products -1 * 0 and 0 * 1 to 0.
    const std::vector<ScoreCase> cases = {
        // normType 0 at shifts 0, 1, -1 under every style
        {A, B, 0, 0, 0, 20}, {A, B, 0, 0, 1, -3}, {A, B, 0, 0, 2, -3}, {A, B, 0, 0, 3, 1},
        {A, B, 1, 0, 0, 11}, {A, B, 1, 0, 1, -21}, {A, B, 1, 0, 2, -16}, {A, B, 1, 0, 3, 0},
        {A, B, -1, 0, 0, 13}, {A, B, -1, 0, 1, -17}, {A, B, -1, 0, 2, 0}, {A, B, -1, 0, 3, 0},
        // shift 0 under each normalisation: D = 3, 15, 4
        {A, B, 0, 1, 0, 20.0f / 3.0f}, {A, B, 0, 2, 0, 20.0f / 15.0f}, {A, B, 0, 3, 0, 5},
        {A, B, 0, 3, 1, -0.1875f}, {A, B, 0, 7, 1, -0.1875f},
        {A, B, 0, 1, 3, 1}, {A, B, 0, 2, 3, 1}, {A, B, 0, 3, 3, 1},
        // tracks that lie apart (O = -1)
        {{1, 1}, {1, 1}, 3, 0, 0, 0}, {{1, 1}, {1, 1}, 3, 0, 1, -4},
        {{1, 1}, {1, 1}, 3, 0, 2, 0}, {{1, 1}, {1, 1}, 3, 0, 3, SENTINEL_SCORE},
        // tracks that only touch (O = 0): B = [3] covers position -1
        {{1, 2}, {3}, 1, 0, 0, 0}, {{1, 2}, {3}, 1, 0, 1, -14},
        {{1, 2}, {3}, 1, 0, 2, SENTINEL_SCORE}, {{1, 2}, {3}, 1, 0, 3, SENTINEL_SCORE},
        // one overlapping position: too short for style 3
        {{1, 2}, {3}, 0, 0, 3, SENTINEL_SCORE}, {{1, 2}, {3}, 0, 0, 2, -8},
        // an empty track: no overlap at any shift
        {{}, {1, 2}, 0, 0, 1, -5}, {{}, {1, 2}, 5, 0, 1, -5}, {{1, 2}, {}, -4, 0, 1, -5},
        {{}, {1, 2}, 0, 0, 0, 0}, {{}, {1, 2}, 0, 0, 3, SENTINEL_SCORE},
        {{}, {1, 2}, 3, 0, 2, 0}, {{}, {1, 2}, 0, 0, 2, SENTINEL_SCORE},
        // score styles outside 0 ... 3
        {A, B, 0, 0, 4, SENTINEL_SCORE}, {A, B, 0, 0, -1, SENTINEL_SCORE},
        // a constant track is standardised by the floor, not by 0
        {{4, 4, 4}, A, 0, 0, 3, 0},
    };
    for (const ScoreCase& c : cases) {
        const float got = calcTrkScore(track_of(c.a), track_of(c.b), c.s, c.normType, c.scoreType);
        // Exact comparison is intended: the expected values are exact in float or written as the
        // same float division.
        EXPECT_EQ(got, c.expected) << "s " << c.s << " norm " << c.normType << " style " << c.scoreType
                                   << " lenA " << c.a.size() << " lenB " << c.b.size();
    }
}

struct DivisorCase {
    float avgA, avgB, sumA, sumB, maxA, maxB;
    int normType;
    float expected;
};

TEST(Similarity, DivisorOfEveryNormalisation) {
    // Type 1 goes by the larger average, type 2 by both sums, and types other than 0, 1 and 2 by
    // the larger maximum. The sign is dropped only after the average is chosen: -10 and 2 give 2,
    // -10 and -20 give 10. The two NaN rows differ, so the order in which the averages are
    // compared matters.
    const std::vector<DivisorCase> cases = {
        {2, 3, 6, 9, 3, 4, 0, 1},    {2, 3, 6, 9, 3, 4, 1, 3},    {2, 3, 6, 9, 3, 4, 2, 15},
        {2, 3, 6, 9, 3, 4, 3, 4},    {2, 3, 6, 9, 3, 4, 9, 4},    {2, 3, 6, 9, 3, 4, -1, 4},
        {-10, 2, 0, 0, 0, 0, 1, 2},  // the larger average by sign, not by magnitude
        {-10, -20, 0, 0, 0, 0, 1, 10},
        {0, 0, -6, -9, 0, 0, 2, 15},
        {0, 0, 0, 0, 0.2f, 0.3f, 3, 1},  // small magnitudes stay unscaled
        {0, 0, 0, 0, 0.2f, 0.3f, 1, 1},
        {nan_value, 2, 0, 0, 0, 0, 1, 2}, {2, nan_value, 0, 0, 0, 0, 1, 1},
        {0, 0, inf_value, 1, 0, 0, 2, inf_value},
    };
    for (const DivisorCase& c : cases) {
        Track A{}, B{};
        // The statistics are set without any values behind them, so a row can combine figures that
        // no real track would have.
        A.avg = c.avgA, B.avg = c.avgB, A.sum = c.sumA, B.sum = c.sumB, A.max = c.maxA, B.max = c.maxB;
        EXPECT_EQ(normalisationDivisor(A, B, c.normType), c.expected) << "norm " << c.normType;
    }
    // The same from refreshed statistics: A = [0.1, 0.2], B = [0.3], normType 3.
    EXPECT_EQ(normalisationDivisor(track_of({0.1f, 0.2f}), track_of({0.3f}), 3), 1.0f);
}

struct RangeCase {
    int lenA, lenB, s;
    int startOverlap, endOverlap, startTotal, endTotal;
};

TEST(Similarity, OverlapAndUnionRanges) {
    // Ranges are half open and count positions of A, where B covers -s up to lenB - s. Lengths 2
    // and 2 at shift 3 put the end of B at -1, so the overlap ends before its start at 0. That
    // negative difference is how tracks lying apart are told from tracks that touch, so the end
    // must not be raised to the start.
    const std::vector<RangeCase> cases = {
        {3, 3, 0, 0, 3, 0, 3},    {3, 3, 1, 0, 2, -1, 3},  {3, 3, -1, 1, 3, 0, 4},
        {2, 2, 3, 0, -1, -3, 2},  {2, 2, -3, 3, 2, 0, 5},  {0, 4, 2, 0, 0, -2, 2},
        {10, 20, 18, 0, 2, -18, 10}, {10, 20, -8, 8, 10, 0, 28},
    };
    for (const RangeCase& c : cases) {
        Track A{}, B{};
        A.trk_len = static_cast<uint16_t>(c.lenA);
        B.trk_len = static_cast<uint16_t>(c.lenB);
        EXPECT_EQ(startIoverlap(c.s), c.startOverlap);
        EXPECT_EQ(endIoverlap(c.s, A, B), c.endOverlap);
        EXPECT_EQ(startItotal(c.s), c.startTotal);
        EXPECT_EQ(endItotal(c.s, A, B), c.endTotal);
    }
}

TEST(Similarity, DeviationBelowTheFloorIsTheFloor) {
    // The products of the differences from the averages sum to about -1, not 0, so the score does
    // depend on the deviation and the comparisons below mean something.
    Track A = track_of({1, 2, 4});
    const Track B = track_of({3, 1, 2});
    auto score_with_deviation = [&](float deviation) {
        // Only the stored statistic changes; values and average stay, so a change in score comes
        // from the deviation alone.
        A.deviation = deviation;
        return calcTrkScore(A, B, 0, 0, 3);
    };
    const float at_floor = score_with_deviation(DEVIATION_FLOOR);
    EXPECT_TRUE(std::isfinite(at_floor));
    EXPECT_EQ(score_with_deviation(0.0f), at_floor);
    EXPECT_EQ(score_with_deviation(1e-7f), at_floor);
    // NaN fails every ordered comparison, so the floor has to be what remains when deviation >
    // floor is false.
    EXPECT_EQ(score_with_deviation(nan_value), at_floor);
    EXPECT_NE(score_with_deviation(2e-6f), at_floor);
}

// The measures evaluated position by position over the union, with coverage tests:
// the definitions the single-pass measures must match bit for bit.
struct Definition {
    // Held by reference, so both tracks must outlive the Definition.
    const Track& A;
    const Track& B;
    int s;
    bool inA(int p) const { return p >= 0 && p < A.trk_len; }
    bool inB(int p) const { return p + s >= 0 && p + s < B.trk_len; }
    int from() const { return s > 0 ? -s : 0; }
    int to() const { return A.trk_len > B.trk_len - s ? A.trk_len : B.trk_len - s; }
    int overlap() const {
        int o = 0;
        for (int p = from(); p < to(); ++p) o += inA(p) && inB(p);
        if (o > 0) return o;
        // A count of 0 cannot tell touching tracks from separate ones, so the signed difference of
        // the ends is returned: 0 when they touch, below 0 when they lie apart. Two tracks of
        // length 2 at shift 3 give -1 - 0 = -1.
        return (A.trk_len < B.trk_len - s ? A.trk_len : B.trk_len - s) - (s < 0 ? -s : 0);
    }
    float cross() const {
        float sum = 0;
        for (int p = from(); p < to(); ++p)
            if (inA(p) && inB(p)) sum += A.trk[p] * B.trk[p + s];
        return sum;
    }
    float squares(float D) const {
        float sum = 0;
        for (int p = from(); p < to(); ++p) {
            const float a = inA(p) ? A.trk[p] : 0.0f;
            const float b = inB(p) ? B.trk[p + s] : 0.0f;
            // Each value is divided before the subtraction, since (a - b) / D could round
            // differently. A position that a track does not cover counts as 0.
            const float d = a / D - b / D;
            sum += d * d;
        }
        return sum;
    }
    float average_squares(float D) const {
        const int O = overlap();
        if (O < 0) return 0;
        if (O == 0) return SENTINEL_SCORE;
        float sum = 0;
        for (int p = from(); p < to(); ++p) {
            if (!(inA(p) && inB(p))) continue;
            const float d = A.trk[p] / D - B.trk[p + s] / D;
            // Square and sum are formed in double and rounded to float at each position; the plain
            // float sum used in squares could end in other bits.
            sum = static_cast<float>(static_cast<double>(sum) + static_cast<double>(d) * d);
        }
        // The quotient is an integer division and so truncates: lengths 3 and 4 at shift 0 have a
        // union of 4 and an overlap of 3, which gives the factor 1.
        return -(static_cast<float>((to() - from()) / O) * sum);
    }
    float pearson() const {
        const int O = overlap();
        // The sum is divided by O - 1, so a single shared position would divide by 0.
        if (O < 2) return SENTINEL_SCORE;
        const float dA = A.deviation > DEVIATION_FLOOR ? A.deviation : DEVIATION_FLOOR;
        const float dB = B.deviation > DEVIATION_FLOOR ? B.deviation : DEVIATION_FLOOR;
        // Average and deviation are those of the whole tracks, not of the overlap, so the result
        // is not confined to -1 ... 1.
        float sum = 0;
        for (int p = from(); p < to(); ++p)
            if (inA(p) && inB(p)) sum += ((A.trk[p] - A.avg) / dA) * ((B.trk[p + s] - B.avg) / dB);
        return sum / static_cast<float>(O - 1);
    }
};

// Random values: mostly small integers (so that sums tie and cancel), some fractions,
// huge values, NaN and infinities.
Track random_track(std::mt19937& rng, int length) {
    std::vector<float> values;
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> small(-4, 4);
    std::uniform_real_distribution<float> real(-100.0f, 100.0f);
    for (int k = 0; k < length; ++k) {
        const int r = kind(rng);
        // Of 100 draws about 60 are small integers, 32 fractions, 3 huge, 2 NaN, 2 infinity and 1
        // minus infinity. The square of 3e38 overflows a float, so infinities also arise inside
        // the sums.
        values.push_back(r < 60 ? static_cast<float>(small(rng))
                         : r < 92 ? real(rng)
                         : r < 95 ? 3e38f
                         : r < 97 ? nan_value
                         : r < 99 ? inf_value
                                  : -inf_value);
    }
    return track_of(values);
}

TEST(Similarity, MeasuresMatchThePositionByPositionDefinition) {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 4000; ++round) {
        const int lenA = length(rng), lenB = length(rng);
        const Track A = random_track(rng, lenA), B = random_track(rng, lenB);
        // The tracks lie apart once s > lenB or s < -lenA, so this reach takes in touching,
        // separate and empty cases on both sides.
        const int reach = lenA + lenB + 3;
        for (int s = -reach; s <= reach; ++s) {
            const Definition def{A, B, s};
            for (int norm = 0; norm <= 3; ++norm) {
                const float D = normalisationDivisor(A, B, norm);
                // NaN never equals itself and -0 equals +0, so comparing values would be too
                // strict for one and too lax for the other.
                ASSERT_TRUE(same_bits(crossCorrelate(A, B, s), def.cross())) << "seed " << seed;
                ASSERT_TRUE(same_bits(squaredDiff(A, B, s, D), def.squares(D))) << "seed " << seed;
                ASSERT_TRUE(same_bits(averageSquaredDiff(A, B, s, D), def.average_squares(D)))
                    << "seed " << seed << " s " << s << " lenA " << lenA << " lenB " << lenB;
                // Style 0 divides the finished sum by D once, whereas the squared measures scale
                // each value.
                ASSERT_TRUE(same_bits(calcTrkScore(A, B, s, norm, 0), def.cross() / D));
                ASSERT_TRUE(same_bits(calcTrkScore(A, B, s, norm, 1), -def.squares(D)));
            }
            // Stands outside the loop over norms because this measure takes no divisor.
            ASSERT_TRUE(same_bits(pearsonCorrelate(A, B, s), def.pearson())) << "seed " << seed;
        }
    }
}

}  // namespace

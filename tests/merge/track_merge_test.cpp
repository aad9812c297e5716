/*
 * Checks the averaging, trimming and weight reading of a single track merge on tracks built
 * locally, without the pools. The helper merge_tracks builds both inputs, calls mergeTrack on a
 * fresh result and returns it with the two cut counts. Merge style, weighting and cuts are
 * process-wide settings, so a test sets them before its call and the fixture resets them around
 * each test. Values are compared for exact float equality, so uneven results are written out as
 * single-precision arithmetic.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/state.h"
#include "merge/track_merge.h"
#include "merge_fixture.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

struct Merged {
    Track track;
    // A value that no count of positions can give, so the zeros expected later show that
    // mergeTrack wrote them.
    int cutstart = -7;
    int cutend = -7;
};

Merged merge_tracks(const TrackContent& a, const TrackContent& b, int s) {
    const Track A = make_track(a);
    const Track B = make_track(b);
    // Only the track is given here; both counts keep the -7 of their member initialisers.
    Merged m{fresh_track()};
    mergeTrack(m.track, A, B, s, m.cutstart, m.cutend);
    return m;
}

class TrackMerge : public testing::Test {
protected:
    void SetUp() override { reset_state(); }
    void TearDown() override { reset_state(); }
};

struct StyleCase {
    int shift;
    int style;
    int weighted;
    std::vector<float> values;
    std::vector<float> weights;
};

// At shift 1, B's 4 stands alone at position 0 and A's 3 at position 3. Style 1 takes a lone value
// as it is; style 0 averages it with a 0 of weight 1, giving 4 / 2 = 2 and 3 / 2 = 1.5, each with
// weight 2. All input weights are 1, so both weighting settings give the same result.
TEST_F(TrackMerge, OneTwoThreeWithFourFiveSixUnderEveryStyle) {
    const std::vector<StyleCase> cases = {
        {1, 1, 1, {4, 3, 4, 3}, {1, 2, 2, 1}},
        {1, 1, 0, {4, 3, 4, 3}, {1, 2, 2, 1}},
        {1, 0, 1, {2, 3, 4, 1.5f}, {2, 2, 2, 2}},
        {1, 0, 0, {2, 3, 4, 1.5f}, {2, 2, 2, 2}},
        {-1, 1, 1, {1, 3, 4, 6}, {1, 2, 2, 1}},
        {-1, 1, 0, {1, 3, 4, 6}, {1, 2, 2, 1}},
        {-1, 0, 1, {0.5f, 3, 4, 3}, {2, 2, 2, 2}},
        {-1, 0, 0, {0.5f, 3, 4, 3}, {2, 2, 2, 2}},
        {0, 1, 1, {2.5f, 3.5f, 4.5f}, {2, 2, 2}},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE("shift " + std::to_string(c.shift) + " style " + std::to_string(c.style) +
                     " weighting " + std::to_string(c.weighted));
        mergeStyle = c.style;
        weighting = c.weighted;
        const Merged m = merge_tracks({{1, 2, 3}}, {{4, 5, 6}}, c.shift);
        EXPECT_EQ(values_of(m.track), c.values);
        EXPECT_EQ(weights_of(m.track), c.weights);
        EXPECT_EQ(m.cutstart, 0);
        EXPECT_EQ(m.cutend, 0);
    }
}

TEST_F(TrackMerge, WeightedAverageRoundsInSinglePrecision) {
    // Weights truncate toward zero first: 2.9 counts as 2.
    const Merged m = merge_tracks({{1, 0.1f}, {3, 2.9f}}, {{2, 0.7f}, {2, 1}}, 0);
    const float first = (1.0f * 3.0f + 2.0f * 2.0f) / 5.0f;
    const float second = (0.1f * 2.0f + 0.7f * 1.0f) / 3.0f;
    EXPECT_EQ(values_of(m.track), (std::vector<float>{first, second}));
    EXPECT_EQ(weights_of(m.track), (std::vector<float>{5, 3}));
}

TEST_F(TrackMerge, ResultTakesFirstNameAndFreshStatistics) {
    Track A = make_track({{1, 2, 3}});
    const Track B = make_track({{4, 5, 6}});
    std::memset(A.name, 'a', TRACK_NAME_BYTES);  // full field, no terminator
    Track dst = fresh_track();
    int cutstart = 0, cutend = 0;
    mergeTrack(dst, A, B, 1, cutstart, cutend);
    EXPECT_EQ(std::string(dst.name, TRACK_NAME_BYTES), std::string(TRACK_NAME_BYTES, 'a'));
    EXPECT_EQ(dst.sum, 14.0f);
    EXPECT_EQ(dst.avg, 3.5f);
    EXPECT_EQ(dst.max, 4.0f);
    EXPECT_EQ(dst.min, 3.0f);
    EXPECT_EQ(dst.active, 1);

    // strcpy stops after the terminator, so A's field still holds old 'a' bytes behind it. Neither
    // those nor the 'x' bytes of the destination may reach the result: everything after the text
    // must be zero.
    std::strcpy(A.name, "short");
    std::memset(dst.name, 'x', TRACK_NAME_BYTES);
    mergeTrack(dst, A, B, 1, cutstart, cutend);
    EXPECT_EQ(std::string(dst.name, TRACK_NAME_BYTES), "short" + std::string(TRACK_NAME_BYTES - 5, '\0'));
}

TEST_F(TrackMerge, InactiveTracksMergeLikeActiveOnes) {
    Track A = make_track({{1, 2, 3}});
    Track B = make_track({{4, 5, 6}});
    A.active = 0;
    B.active = 0;
    Track dst = fresh_track();
    int cutstart = 0, cutend = 0;
    mergeTrack(dst, A, B, 1, cutstart, cutend);
    EXPECT_EQ(dst.active, 1);
    EXPECT_EQ(values_of(dst), (std::vector<float>{4, 3, 4, 3}));
}

TEST_F(TrackMerge, RangeBeyondCapacityKeepsItsLowestPositionsWithTwoWarnings) {
    // At shift -500 a range of 1500: A alone on 0 ... 499, both on 500 ... 999, B after.
    const TrackContent a{std::vector<float>(1000, 1.0f)};
    const TrackContent b{std::vector<float>(1000, 3.0f)};
    testing::internal::CaptureStderr();
    const Merged m = merge_tracks(a, b, -500);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: merged track length (1500), exceeds MAX_TRACK_LENGTH (1024)\n"
              "Warning: track has been truncated to MAX_TRACK_LENGTH (1024)\n");
    ASSERT_EQ(m.track.trk_len, 1024);
    EXPECT_EQ(m.track.trk[0], 1.0f);
    EXPECT_EQ(m.track.trk[499], 1.0f);
    EXPECT_EQ(m.track.trk[500], 2.0f);
    EXPECT_EQ(m.track.trk[999], 2.0f);
    EXPECT_EQ(m.track.trk[1000], 3.0f);
    EXPECT_EQ(m.track.trk[1023], 3.0f);
    EXPECT_EQ(m.track.weight[1023], 1.0f);
}

TEST_F(TrackMerge, RangeOfExactlyCapacityIsNoWarning) {
    testing::internal::CaptureStderr();
    // B covers positions 1000 to 1023, so the range is exactly 1024 and the limit itself is still
    // allowed.
    const Merged m = merge_tracks({std::vector<float>(1000, 1.0f)}, {std::vector<float>(24, 2.0f)}, -1000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m.track.trk_len, 1024);
}

struct TrimCase {
    const char* what;
    float cuts;
    std::vector<float> weightsA;  // B is one value of weight 1 facing A's position 2
    int cutstart, cutend;
    std::vector<float> weights;   // kept
};

// Trimming starts only when the largest merged weight exceeds 1 / cuts, about 15.002 here: 15 does
// not, 16 does. Each end then loses positions up to the first weight above largest x cuts. For 16
// that is 1.07, so a 1 goes and a 2 stays; at cuts 0.5 and largest 10 the 5 goes too, because it
// only equals the threshold. Low weights further inside are kept.
TEST_F(TrackMerge, TrimmingStartsOnceAWeightExceedsTheInverseOfCuts) {
    const float defaultCuts = 0.06666f;
    const std::vector<TrimCase> cases = {
        {"largest 15: no trimming", defaultCuts, {1, 2, 14, 2, 1}, 0, 0, {1, 2, 15, 2, 1}},
        {"largest 16: the weight-1 ends go", defaultCuts, {1, 2, 15, 2, 1}, 1, 1, {2, 16, 2}},
        {"up to the first weight of 2", defaultCuts, {1, 1, 15, 1, 3}, 2, 0, {16, 1, 3}},
        {"cuts 0 never trims", 0.0f, {1, 1, 1000, 1, 1}, 0, 0, {1, 1, 1001, 1, 1}},
        {"cuts 0.5 cuts what is not above half", 0.5f, {1, 5, 9, 4, 6}, 2, 0, {10, 4, 6}},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.what);
        cuts = c.cuts;
        const Merged m = merge_tracks({{10, 11, 12, 13, 14}, c.weightsA}, {{20}}, -2);
        EXPECT_EQ(m.cutstart, c.cutstart);
        EXPECT_EQ(m.cutend, c.cutend);
        EXPECT_EQ(weights_of(m.track), c.weights);
    }
}

TEST_F(TrackMerge, TrimmedValuesMoveDownWithTheirWeights) {
    const Merged m = merge_tracks({{10, 11, 12, 13, 14}, {1, 2, 15, 2, 1}}, {{20}}, -2);
    // This is 200 / 16 = 12.5, so the sum below is 36.5 and covers the kept values only.
    const float middle = (12.0f * 15.0f + 20.0f * 1.0f) / 16.0f;
    EXPECT_EQ(values_of(m.track), (std::vector<float>{11, middle, 13}));
    EXPECT_EQ(m.track.sum, 11.0f + middle + 13.0f);
}

// Unit weights merge to 1, 2, 2, 1, so the thresholds are 2 x 1.5 = 3 and 2 x 1 = 2, and no weight
// is above them. With weights of -3 the merged -3 and -6 exceed 1 / -0.1 = -10, so the scans run,
// but none is above a threshold that is not negative.
TEST_F(TrackMerge, ThresholdThatNoPositionExceedsEmptiesTheTrack) {
    // Both scans stop at the track's ends; each counts the whole length.
    struct Case {
        const char* what;
        float cuts;
        float weight;
    };
    const std::vector<Case> cases = {
        {"cuts above 1", 1.5f, 1},
        {"cuts exactly 1", 1.0f, 1},
        {"negative cuts over negative weights", -0.1f, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cuts = c.cuts;
        const std::vector<float> w(3, c.weight);
        const Merged m = merge_tracks({{1, 2, 3}, w}, {{4, 5, 6}, w}, 1);
        EXPECT_EQ(m.cutstart, 4);
        EXPECT_EQ(m.cutend, 4);
        EXPECT_EQ(m.track.trk_len, 0);
        EXPECT_EQ(m.track.sum, 0.0f);
    }
}

TEST_F(TrackMerge, TracksThatLieApartKeepTheGapAndLoseTheirEnd) {
    struct Case {
        int style;
        std::vector<float> values;
        std::vector<float> weights;
    };
    // The empty positions at the end have the lowest weights but stay, because no weight here is
    // above 1 / cuts and so trimming does not start.
    const std::vector<Case> cases = {
        {1, {7, 8, 0, 0}, {1, 1, 0, 0}},
        {0, {3.5f, 4, 0, 0}, {2, 2, -100, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        mergeStyle = c.style;
        const Merged m = merge_tracks({{1, 2}}, {{7, 8}}, 4);
        EXPECT_EQ(values_of(m.track), c.values);
        EXPECT_EQ(weights_of(m.track), c.weights);
    }
}

// An empty side leaves no gap: the result has the other track's length and starts with its first
// value, despite the shift of -2 or 2. Style 0 still averages with a 0 of weight 1, so 4, 5, 6
// becomes 2, 2.5, 3.
TEST_F(TrackMerge, EmptyTracksTakeTheOtherSideByTheOneSidedRules) {
    struct Case {
        const char* what;
        int style;
        TrackContent a, b;
        int shift;
        std::vector<float> values;
        std::vector<float> weights;
    };
    const std::vector<Case> cases = {
        {"A empty, B after a gap", 1, {{}}, {{4, 5, 6}}, -2, {4, 5, 6}, {1, 1, 1}},
        {"A empty, style 0", 0, {{}}, {{4, 5, 6}}, -2, {2, 2.5f, 3}, {2, 2, 2}},
        {"B empty before A", 1, {{1, 2, 3}}, {{}}, 2, {1, 2, 3}, {1, 1, 1}},
        {"B empty, style 0", 0, {{1, 2, 3}}, {{}}, 2, {0.5f, 1, 1.5f}, {2, 2, 2}},
        {"both empty", 1, {{}}, {{}}, 3, {}, {}},
        {"both empty, style 0", 0, {{}}, {{}}, -3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mergeStyle = c.style;
        const Merged m = merge_tracks(c.a, c.b, c.shift);
        EXPECT_EQ(values_of(m.track), c.values);
        EXPECT_EQ(weights_of(m.track), c.weights);
        EXPECT_EQ(m.cutstart, 0);
        EXPECT_EQ(m.cutend, 0);
    }
}

TEST_F(TrackMerge, ZeroDenominatorsGiveInfinityOrNaN) {
    // Both present: weights 1 and -1 sum to 0.
    const Merged both = merge_tracks({{2, 1}, {1, 1}}, {{1, 1}, {-1, -1}}, 0);
    // Position 0 gives (2 - 1) / 0, which is infinity. Position 1 gives 0 / 0, a NaN, which equals
    // nothing and needs isnan.
    EXPECT_EQ(both.track.trk[0], Inf);
    EXPECT_TRUE(std::isnan(both.track.trk[1]));
    EXPECT_EQ(weights_of(both.track), (std::vector<float>{0, 0}));
    // Style 0, one side of weight -1: divided by -1 + 1 in double.
    mergeStyle = 0;
    const Merged oneSided = merge_tracks({{1}, {-1}}, {{}}, 0);
    EXPECT_EQ(oneSided.track.trk[0], -Inf);
    EXPECT_EQ(oneSided.track.sum, -Inf);
}

struct WeightCase {
    float stored;
    int16_t expected;
};

// The 9 passed below is the fallback for a missing position, so no row may return it. 65536 would
// wrap to 0 in 16 bits, so its row tells saturation from wrapping.
TEST_F(TrackMerge, IntegerWeightTruncatesAndSaturates) {
    const std::vector<WeightCase> cases = {
        {2.9f, 2},         {-2.9f, -2},        {0.5f, 0},          {32767.0f, 32767},
        {32767.9f, 32767}, {40000.0f, 32767},  {1e30f, 32767},     {Inf, 32767},
        {-32768.0f, -32768}, {-32768.9f, -32768}, {-40000.0f, -32768}, {-Inf, -32768},
        {NaN, 0},          {65536.0f, 32767},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE(c.stored);
        const Track t = make_track({{5}, {c.stored}});
        EXPECT_EQ(getTrackWeight(t, 0, 9), c.expected);
    }
    const Track t = make_track({{5, 6}, {3, 4}});
    // A position before the first or after the last weight gives the caller's fallback.
    EXPECT_EQ(getTrackWeight(t, -1, 9), 9);
    EXPECT_EQ(getTrackWeight(t, 2, -4), -4);
    EXPECT_EQ(getTrackWeight(t, 1, 9), 4);
}

TEST_F(TrackMerge, WeightSumsAreStoredWholeAndReadBackSaturated) {
    // 30000 + 30000 would wrap to -5536 in 16 bits; the sum is stored as the float 60000.
    const Merged big = merge_tracks({{1}, {30000}}, {{3}, {30000}}, 0);
    EXPECT_EQ(big.track.weight[0], 60000.0f);
    EXPECT_EQ(big.track.trk[0], (1.0f * 30000.0f + 3.0f * 30000.0f) / 60000.0f);
    // The next merge reads the stored 60000 as 32767: with one more leaf the sum is 32768.
    Track next = fresh_track();
    int cutstart = 0, cutend = 0;
    // Turns trimming off for the merges that follow, so that only the weight arithmetic is under
    // test.
    cuts = 0.0f;
    mergeTrack(next, big.track, make_track({{5}}), 0, cutstart, cutend);
    EXPECT_EQ(next.weight[0], 32768.0f);
    EXPECT_EQ(next.trk[0], (2.0f * 32767.0f + 5.0f) / 32768.0f);
    // The extremes of two 16-bit weights are stored exactly too.
    const Merged low = merge_tracks({{1}, {-1e9f}}, {{3}, {-40000}}, 0);
    EXPECT_EQ(low.track.weight[0], -65536.0f);
    // Style 0 at the top of the range: 32767 + 1 on a one-sided position.
    mergeStyle = 0;
    const Merged oneSided = merge_tracks({{1}, {1e9f}}, {{}}, 0);
    EXPECT_EQ(oneSided.track.weight[0], 32768.0f);
}

struct LargeWeightTrimCase {
    const char* what;
    float cuts;
    std::vector<float> weightsA;
    std::vector<float> weightsB;
    int cutstart;
    int cutend;
    std::vector<float> weights;
};

// At shift 0 the weights add up position by position, and 1e6 is read as 32767, so the middle sums
// are 40000 and 65534. The largest weight comes from these sums, but the scans read each weight
// back in 16 bits.
TEST_F(TrackMerge, TrimmingTakesTheLargestWeightFromTheStoredSums) {
    const std::vector<LargeWeightTrimCase> cases = {
        // Largest 40000: threshold 40000 x cuts = 2666.4 trims the ends of 2500, which a
        // largest weight held at 32767 (threshold 2184.2) would keep.
        {"default cuts", 0.06666f, {2500, 20000, 2500}, {0, 20000, 0}, 1, 1, {40000}},
        // Largest 65534: threshold 58980.6 lies above every weight read in 16 bits, so
        // both scans run to the far end and the track is trimmed to nothing.
        {"cuts 0.9", 0.9f, {1, 1e6f, 1}, {0, 1e6f, 0}, 3, 3, {}},
    };
    for (const LargeWeightTrimCase& c : cases) {
        SCOPED_TRACE(c.what);
        cuts = c.cuts;
        const Merged m = merge_tracks({{1, 2, 3}, c.weightsA}, {{4, 5, 6}, c.weightsB}, 0);
        EXPECT_EQ(m.cutstart, c.cutstart);
        EXPECT_EQ(m.cutend, c.cutend);
        EXPECT_EQ(weights_of(m.track), c.weights);
    }
}

TEST_F(TrackMerge, NaNWeightCountsAsZero) {
    // This gives (1 x 0 + 4 x 2) / 2 = 4, so A's value drops out and the NaN does not spread into
    // the result.
    const Merged m = merge_tracks({{1}, {NaN}}, {{4}, {2}}, 0);
    EXPECT_EQ(m.track.trk[0], 4.0f);
    EXPECT_EQ(m.track.weight[0], 2.0f);
}

TEST_F(TrackMerge, InvalidMergeStyleIsFatalAtTheFirstTrackMerge) {
    mergeStyle = 2;
    // The call runs in a child process, so its exit status can be checked from here, and the
    // pattern accepts this message alone.
    EXPECT_EXIT(merge_tracks({{1, 2, 3}}, {{4, 5, 6}}, 1), testing::ExitedWithCode(1),
                exactly("Invalid mergeStyle passed to merge(...) function\n"));
}

}  // namespace

/*
 * Checks the figures refreshTrackStats writes into a track, and the sum getTrackSum returns,
 * against values worked out by hand. Each test fills a zeroed track with the local track_of, which
 * leaves the statistics untouched, so a test must call refreshTrackStats before it reads them. The
 * comparisons are exact, which makes rounding part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "compare/track_stats.h"

namespace {

// There is no bounds check: the list must fit the trk array.
Track track_of(const std::vector<float>& values) {
    Track t{};
    for (float v : values) t.trk[t.trk_len++] = v;
    return t;
}

struct StatsCase {
    std::vector<float> values;
    float max, avg, sum, deviation;
};

TEST(TrackStats, TableOfTracks) {
    // The deviation divides by n - 1: for 3, -5, 2 the mean is 0 and the squares add up to 38, so
    // it is sqrt(38 / 2) = sqrt(19). One value or none gives 0 instead of a division by zero.
    const std::vector<StatsCase> cases = {
        {{3, -5, 2}, 5, 0, 0, std::sqrt(19.0f)},
        {{-2}, 2, -2, -2, 0},
        {{}, 0, 0, 0, 0},
        {{4, 4}, 4, 4, 8, 0},
        {{1, 2, 3}, 3, 2, 6, 1},
    };
    for (const StatsCase& c : cases) {
        Track t = track_of(c.values);
        refreshTrackStats(t);
        EXPECT_EQ(t.max, c.max);
        EXPECT_EQ(t.avg, c.avg);
        EXPECT_EQ(t.sum, c.sum);
        EXPECT_EQ(t.deviation, c.deviation);
    }
}

TEST(TrackStats, MinIsBySignAndMaxByMagnitude) {
    Track t = track_of({3, -5, 2});
    refreshTrackStats(t);
    EXPECT_EQ(t.min, -5.0f);
    EXPECT_EQ(t.max, 5.0f);
    char text[16];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(t.deviation));
    EXPECT_STREQ(text, "4.358899");
}

TEST(TrackStats, OnlyTheValidPrefixCounts) {
    Track t = track_of({1, 2, 3, 100, 200});
    t.trk_len = 3;  // shortened by a merge; the old values stay in the slots
    refreshTrackStats(t);
    EXPECT_EQ(t.sum, 6.0f);
    EXPECT_EQ(t.max, 3.0f);
}

TEST(TrackStats, NaNNeverReplacesMaxOrMinButSpoilsTheSums) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Track t = track_of({1, nan, -4});
    refreshTrackStats(t);
    EXPECT_EQ(t.max, 4.0f);
    EXPECT_EQ(t.min, -4.0f);
    EXPECT_TRUE(std::isnan(t.sum));
    EXPECT_TRUE(std::isnan(t.avg));
    EXPECT_TRUE(std::isnan(t.deviation));
    // With NaN in first place min stays NaN, because -4 < NaN is false.
    Track first = track_of({nan, -4});
    refreshTrackStats(first);
    EXPECT_TRUE(std::isnan(first.min));
}

TEST(TrackStats, SumsRoundAtEveryStepInPositionOrder) {
    // 1e8 + 1 + ... in single precision loses each 1; a reordered sum would not.
    Track t = track_of({1e8f, 1, 1, 1, 1});
    // Floats near 1e8 are 8 apart, so each 1 added rounds back to 1e8.
    EXPECT_EQ(getTrackSum(t), 1e8f);
    Track reversed = track_of({1, 1, 1, 1, 1e8f});
    EXPECT_EQ(getTrackSum(reversed), 100000004.0f);
}

}  // namespace

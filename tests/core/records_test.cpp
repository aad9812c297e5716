/*
 * Pins down the state of freshly initialised sequence and track records, the bits of the sentinel
 * score and the printed form of two default settings. The record tests work on the global pools,
 * which PoolsOf sets up at the needed size and gives up again when the test ends.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>

#include "compare/track_stats.h"
#include "core/state.h"

namespace {

struct PoolsOf {
    PoolsOf(int sequences, int tracks) {
        // Resetting first drops what an earlier test left, so positions count from 0 again.
        reset_state();
        sequence_mem = static_cast<Sequence*>(std::calloc(sequences, sizeof(Sequence)));
        track_mem = static_cast<Track*>(std::calloc(tracks, sizeof(Track)));
    }
    ~PoolsOf() { reset_state(); }
};

TEST(Records, SentinelHasTheExpectedBits) {
    EXPECT_EQ(std::bit_cast<uint32_t>(SENTINEL_SCORE), 0xF149F2CAu);
}

TEST(Records, FreshSequenceIsALeafAtItsOwnPosition) {
    PoolsOf pools(4, 1);
    // The first record is used up so that the tested one sits at position 1; an index left at zero
    // would then show.
    init_sequence();
    const int32_t p = init_sequence();
    const Sequence& s = sequence_mem[p];
    EXPECT_EQ(p, 1);
    EXPECT_EQ(sequence_mem_offset, 2);
    EXPECT_EQ(s.ss1, -1);
    EXPECT_EQ(s.ss2, -1);
    EXPECT_EQ(s.order, -1);
    EXPECT_EQ(s.treesize, 1);
    EXPECT_EQ(s.distance, 0.0f);
    EXPECT_EQ(s.shift, 0);
    EXPECT_EQ(s.cutstart, 0);
    EXPECT_EQ(s.cutend, 0);
    EXPECT_EQ(s.alignmentshift, 0);
    EXPECT_EQ(s.mirrored, 0);
    EXPECT_EQ(stored_text_length(s.identifier, IDENTIFIER_BYTES), 0);
    EXPECT_EQ(s.index, 1);
}

TEST(Records, FreshTrackIsActiveEmptyAndZero) {
    PoolsOf pools(1, 2);
    // The pool comes zeroed from calloc, so without this stray value the loop over all slots below
    // would pass even if nothing were cleared.
    track_mem[1].trk[5] = 7.0f;  // init_track clears every value slot
    init_track();
    const int32_t p = init_track();
    const Track& t = track_mem[p];
    EXPECT_EQ(p, 1);
    EXPECT_EQ(t.active, 1);
    EXPECT_EQ(stored_text_length(t.name, TRACK_NAME_BYTES), 0);
    EXPECT_EQ(t.trk_len, 0);
    EXPECT_EQ(t.weight_len, 0);
    for (float v : t.trk) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(t.avg, 0.0f);
    EXPECT_EQ(t.deviation, 0.0f);
}

TEST(Records, DefaultSettingsPrintAsDocumented) {
    // Other tests may have changed the settings, so the defaults are restored before printing.
    reset_state();
    char text[32];
    std::snprintf(text, sizeof text, "%f %f", static_cast<double>(cuts), static_cast<double>(minCommon));
    EXPECT_STREQ(text, "0.066660 0.200000");
}

}  // namespace

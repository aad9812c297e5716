/*
 * Checks what one merge writes besides the averaged values: the shift and cut counts on the new
 * cluster, the offsets of both children and their subtrees, and, for a mirrored merge, the flags
 * and the reversed copy. Tests take their leaves from the pools first and then merge; merge_pair
 * links the children afterwards, so that a later merge can move them as one subtree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/state.h"
#include "merge/sequence_merge.h"
#include "merge_fixture.h"

namespace {

class SequenceMerge : public MergePools {
protected:
    // Takes the cluster record as the clustering run does, merges, then links the children.
    Sequence& merge_pair(int32_t first, int32_t second, int s, uint8_t m) {
        Sequence& k = sequence_mem[init_sequence()];
        k.ntracks = trackcount;
        merge(k, sequence_mem[first], sequence_mem[second], s, m);
        k.ss1 = first;
        k.ss2 = second;
        return k;
    }
    // A sequence's tracks are found at index times trackcount, which holds only while each
    // sequence takes exactly trackcount tracks, in the order the sequences are taken.
    const Track& track(const Sequence& s, int t) const { return track_mem[s.index * trackcount + t]; }
    const Track& mirror(const Sequence& s, int t) const { return mirror_track_mem[s.index * trackcount + t]; }
};

struct LeafCase {
    int shift;
    std::vector<float> values;
    int moveFirst, moveSecond;
};

// The sign of the shift tells which child starts further down. At 1 the first child starts at
// position 1, giving 4, (1 + 5) / 2 = 3, (2 + 6) / 2 = 4, 3; at -1 the second child does, giving
// 1, 3, 4, 6.
TEST_F(SequenceMerge, TwoLeavesAtEitherShift) {
    const std::vector<LeafCase> cases = {
        {1, {4, 3, 4, 3}, 1, 0},
        {-1, {1, 3, 4, 6}, 0, 1},
        {0, {2.5f, 3.5f, 4.5f}, 0, 0},
    };
    for (const LeafCase& c : cases) {
        SCOPED_TRACE(c.shift);
        make_pools(3, 1);
        const int32_t a = leaf({{{1, 2, 3}}});
        const int32_t b = leaf({{{4, 5, 6}}});
        sequence_mem[a].alignmentshift = 10;  // a starting value the merge adds to
        const Sequence& k = merge_pair(a, b, c.shift, 0);
        EXPECT_EQ(track_mem_offset, 3);
        EXPECT_EQ(values_of(track(k, 0)), c.values);
        EXPECT_EQ(k.shift, c.shift);
        EXPECT_EQ(k.cutstart, 0);
        EXPECT_EQ(k.cutend, 0);
        EXPECT_EQ(k.alignmentshift, 0);
        EXPECT_EQ(sequence_mem[a].alignmentshift, 10 + c.moveFirst);
        EXPECT_EQ(sequence_mem[b].alignmentshift, c.moveSecond);
        EXPECT_EQ(sequence_mem[b].mirrored, 0);
    }
}

TEST_F(SequenceMerge, TrimmedStartMovesBothChildrenFurtherDown) {
    // Weights 1, 16, 1 after the merge: one position goes at each end.
    make_pools(3, 1);
    const int32_t a = leaf({{{1, 2, 3}, {1, 15, 1}}});
    const int32_t b = leaf({{{9}}});
    // The threshold is about 16 x 0.06666 = 1.07, so the outer weights of 1 go. Offsets then count
    // from the first kept position: a goes from 0 to -1 and b from 1 to 0.
    const Sequence& k = merge_pair(a, b, -1, 0);
    EXPECT_EQ(k.cutstart, 1);
    EXPECT_EQ(k.cutend, 1);
    EXPECT_EQ(track(k, 0).trk_len, 1);
    EXPECT_EQ(sequence_mem[a].alignmentshift, -1);
    EXPECT_EQ(sequence_mem[b].alignmentshift, 0);
}

TEST_F(SequenceMerge, TheLastTrackGivesTheCountsAndTheOffsets) {
    make_pools(3, 2);
    const int32_t a = leaf({{{1, 2, 3, 4}, {1, 1, 15, 1}}, {{1, 2, 3, 4}}});
    const int32_t b = leaf({{{9}}, {{9}}});
    // Track 0 has merged weights 1, 1, 16, 1 and is trimmed; track 1 has 1, 1, 2, 1 and is not.
    // The offsets use the last track's cutstart of 0, so b lands at 2, not at 2 - 2 = 0.
    const Sequence& k = merge_pair(a, b, -2, 0);
    EXPECT_EQ(track(k, 0).trk_len, 1);  // trimmed by 2 and 1
    EXPECT_EQ(track(k, 1).trk_len, 4);
    EXPECT_EQ(k.cutstart, 0);
    EXPECT_EQ(k.cutend, 0);
    EXPECT_EQ(sequence_mem[a].alignmentshift, 0);
    EXPECT_EQ(sequence_mem[b].alignmentshift, 2);
    EXPECT_EQ(track_mem_offset, 6);
    EXPECT_EQ(track(k, 1).trk[2], 6.0f);
}

TEST_F(SequenceMerge, ClusterChildMovesWithItsWholeSubtree) {
    make_pools(5, 1);
    const int32_t a = leaf({{{1, 2, 3}}});
    const int32_t b = leaf({{{4, 5, 6}}});
    const int32_t c = leaf({{{7, 8}}});
    const Sequence& x = merge_pair(a, b, 1, 0);  // a at 1, b at 0
    // x is the second child, so a shift of -2 adds 2 to it and to both leaves below it: a goes
    // from 1 to 3 and b from 0 to 2.
    const Sequence& k = merge_pair(c, x.index, -2, 0);
    EXPECT_EQ(k.shift, -2);
    EXPECT_EQ(sequence_mem[c].alignmentshift, 0);
    EXPECT_EQ(x.alignmentshift, 2);
    EXPECT_EQ(sequence_mem[a].alignmentshift, 3);
    EXPECT_EQ(sequence_mem[b].alignmentshift, 2);
}

TEST_F(SequenceMerge, MirroredMergeOfALeafUsesItsReversedCopy) {
    make_pools(3, 1, true);
    const int32_t a = leaf({{{1, 2, 3}}});
    const int32_t b = leaf({{{4, 5, 6}}});
    const Sequence& k = merge_pair(a, b, 1, 1);
    // B reversed is 6, 5, 4.
    EXPECT_EQ(values_of(track(k, 0)), (std::vector<float>{6, 3, 3, 3}));
    EXPECT_EQ(values_of(mirror(k, 0)), (std::vector<float>{3, 3, 3, 6}));
    EXPECT_EQ(mirror(k, 0).sum, track(k, 0).sum);
    EXPECT_EQ(sequence_mem[b].mirrored, 1);
    EXPECT_EQ(sequence_mem[a].mirrored, 0);
    EXPECT_EQ(sequence_mem[a].alignmentshift, 1);
    EXPECT_EQ(sequence_mem[b].alignmentshift, 0);
    EXPECT_EQ(k.mirrored, 0);
}

TEST_F(SequenceMerge, MirroredMergeOfAClusterRealignsItsSubtreeThenPlacesIt) {
    make_pools(5, 1, true);
    const int32_t y1 = leaf({{{1, 2, 3}}});
    const int32_t y2 = leaf({{{4, 5, 6}}});
    const int32_t a = leaf({{{1, 2, 3}}});
    const Sequence& x = merge_pair(y1, y2, 1, 0);  // values 4, 3, 4, 3, weights 1, 2, 2, 1
    ASSERT_EQ(values_of(mirror(x, 0)), (std::vector<float>{3, 4, 3, 4}));
    const Sequence& k = merge_pair(a, x.index, -1, 1);
    // Mirrored, x reads 3, 4, 3, 4 with weights 1, 2, 2, 1 and starts at position 1. At position 2
    // the leaf's 3 of weight 1 meets a 4 of weight 2, giving 11 / 3.
    const std::vector<float> expected = {1, (2.0f + 3.0f) / 2.0f, (3.0f + 4.0f * 2.0f) / 3.0f, 3, 4};
    EXPECT_EQ(values_of(track(k, 0)), expected);
    EXPECT_EQ(weights_of(track(k, 0)), (std::vector<float>{1, 2, 3, 2, 1}));
    // Mirroring x moves y1 by 0 and y2 by 1; then x's subtree moves by 1 into k's frame.
    EXPECT_EQ(x.mirrored, 1);
    EXPECT_EQ(sequence_mem[y1].mirrored, 1);
    EXPECT_EQ(sequence_mem[y2].mirrored, 1);
    EXPECT_EQ(x.alignmentshift, 1);
    EXPECT_EQ(sequence_mem[y1].alignmentshift, 2);
    EXPECT_EQ(sequence_mem[y2].alignmentshift, 2);
    EXPECT_EQ(sequence_mem[a].alignmentshift, 0);
    EXPECT_EQ(sequence_mem[a].mirrored, 0);
}

TEST_F(SequenceMerge, WithoutMirroringTheMirrorPoolIsNotNeeded) {
    make_pools(3, 1);
    ASSERT_EQ(mirror_track_mem, nullptr);
    const int32_t a = leaf({{{1, 2, 3}}});
    const int32_t b = leaf({{{4, 5, 6}}});
    const Sequence& k = merge_pair(a, b, 1, 0);
    EXPECT_EQ(track(k, 0).trk_len, 4);
}

TEST_F(SequenceMerge, InvalidMergeStyleEndsTheRunBeforeAnythingIsRecorded) {
    make_pools(3, 1);
    const int32_t a = leaf({{{1, 2, 3}}});
    const int32_t b = leaf({{{4, 5, 6}}});
    // Set after make_pools, because that call resets the state first.
    mergeStyle = 2;
    // The merge runs in a child process, so its exit does not end the test program. The anchored
    // pattern also requires that nothing else is printed to the error stream.
    EXPECT_EXIT(merge_pair(a, b, 1, 0), testing::ExitedWithCode(1),
                exactly("Invalid mergeStyle passed to merge(...) function\n"));
}

TEST_F(DeepChain, MirroredMergeOntoTheDeepestChainRealignsAndPlacesIt) {
    // The chain's pools leave room for this leaf and cluster. The trees hold no tracks, so only
    // offsets and flags are under test.
    const int32_t other = leaf({});
    Sequence& k = sequence_mem[init_sequence()];
    merge(k, sequence_mem[other], sequence_mem[root], -3, 1);
    // As the realignment of the chain alone (see the mirroring tests), then all moved by 3.
    EXPECT_EQ(sequence_mem[root].alignmentshift, 3);
    for (int c = 0; c < CLUSTERS; ++c) {
        const int depth = CLUSTERS - 1 - c;
        ASSERT_EQ(sequence_mem[clusters[c]].alignmentshift, 3 - depth) << c;
        ASSERT_EQ(sequence_mem[leaves[c + 1]].alignmentshift, 3 - depth) << c;
        ASSERT_EQ(sequence_mem[leaves[c + 1]].mirrored, 1) << c;
    }
    EXPECT_EQ(sequence_mem[leaves[0]].alignmentshift, 3 - CLUSTERS);
    EXPECT_EQ(sequence_mem[other].alignmentshift, 0);
    EXPECT_EQ(sequence_mem[other].mirrored, 0);
    EXPECT_EQ(k.shift, -3);
}

}  // namespace

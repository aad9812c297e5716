/*
 * Checks how a track is reversed and how mirroring a cluster changes the flags and offsets of its
 * subtree. Small trees are checked against hand-computed offsets, random trees against a recursive
 * model kept here, and the fixture's deepest chain against a closed formula. The trees live in
 * process-wide pools, so the pools must be made before a leaf or cluster is taken, and children
 * must be linked before their cluster is realigned.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/state.h"
#include "merge/alignment.h"
#include "merge/mirroring.h"
#include "merge/sequence_merge.h"
#include "merge_fixture.h"

namespace {

// The fill pattern is non-zero, so a value or tail entry that mirrorTrack fails to write shows up
// in the checks.
Track garbage_track() {
    Track t;
    std::memset(&t, 0x5A, sizeof t);
    return t;
}

TEST(MirrorTrack, ReversesValuesAndWeightsAndKeepsTheRest) {
    Track src = make_track({{1, 2, 3}, {1, 2, 5}});
    src.avg = 2;
    src.sum = 6;
    src.min = 1;
    src.max = 3;
    src.deviation = 1;
    src.active = 0;
    Track dst = garbage_track();
    mirrorTrack(dst, src);
    EXPECT_EQ(values_of(dst), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(weights_of(dst), (std::vector<float>{5, 2, 1}));
    EXPECT_EQ(dst.trk_len, 3);
    EXPECT_EQ(dst.weight_len, 3);
    EXPECT_EQ(dst.active, 0);
    EXPECT_EQ(dst.avg, 2.0f);
    EXPECT_EQ(dst.sum, 6.0f);
    EXPECT_EQ(dst.min, 1.0f);
    EXPECT_EQ(dst.max, 3.0f);
    EXPECT_EQ(dst.deviation, 1.0f);
    for (int k = 3; k < MAX_TRACK_LENGTH; ++k) {
        ASSERT_EQ(dst.trk[k], 0.0f) << k;
        ASSERT_EQ(dst.weight[k], 0.0f) << k;
    }
}

TEST(MirrorTrack, EmptyTrackGivesAllZeros) {
    Track src = make_track({{}});
    Track dst = garbage_track();
    mirrorTrack(dst, src);
    EXPECT_EQ(dst.trk_len, 0);
    for (int k = 0; k < MAX_TRACK_LENGTH; ++k) {
        ASSERT_EQ(dst.trk[k], 0.0f) << k;
        ASSERT_EQ(dst.weight[k], 0.0f) << k;
    }
}

TEST(MirrorTrack, TrackLengthNotWeightCountBoundsTheReversal) {
    Track src = make_track({{1, 2, 3}, {4, 5, 6}});
    // The weights past trk_len are there to be dropped: 4, 5, 6, 7, 8 becomes 6, 5, 4, 0, 0, while
    // weight_len is still copied as 5.
    src.weight[3] = 7;
    src.weight[4] = 8;
    src.weight_len = 5;
    Track dst = garbage_track();
    mirrorTrack(dst, src);
    EXPECT_EQ(dst.weight_len, 5);
    EXPECT_EQ(std::vector<float>(dst.weight, dst.weight + 5), (std::vector<float>{6, 5, 4, 0, 0}));
}

class Mirroring : public MergePools {};

TEST_F(Mirroring, LeafOnlyTogglesItsFlag) {
    make_pools(2, 0);
    Sequence& a = sequence_mem[leaf({})];
    Sequence& b = sequence_mem[leaf({})];
    // A non-zero start shows that realigning a leaf leaves its own offset alone; a child's offset
    // is changed when its parent is realigned.
    a.alignmentshift = 5;
    mirror_realign(a);
    EXPECT_EQ(a.mirrored, 1);
    EXPECT_EQ(a.alignmentshift, 5);
    b.mirrored = 7;  // any non-zero flag negates to 0
    mirrored(b);
    EXPECT_EQ(b.mirrored, 0);
    mirror_realign(b);
    EXPECT_EQ(b.mirrored, 1);
}

TEST_F(Mirroring, MirroredTogglesAWholeSubtreeAndMovesNothing) {
    make_pools(5, 0);
    const int32_t p = leaf({});
    const int32_t q = leaf({});
    const int32_t r = leaf({});
    // The flag is flipped, not set, so q, which starts at 1, must end at 0 while the other four go
    // to 1.
    sequence_mem[q].mirrored = 1;
    const int32_t x = cluster_of(p, q, 3, 1);
    const int32_t k = cluster_of(x, r, -2, 0);
    mirrored(sequence_mem[k]);
    const std::vector<int> flags = {1, 0, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sequence_mem[i].mirrored, flags[i]) << i;
        EXPECT_EQ(sequence_mem[i].alignmentshift, 0) << i;
    }
}

struct RealignCase {
    int shift;
    int afterMerge[2];
    int afterMirror[2];
    int afterUnmirror[2];
};

// With lengths 4, 3, 3 and shift 1, mirroring adds 4 - 3 - 2 + 1 = 0 to the first child and 4 - 3
// = 1 to the second; mirroring back adds -1 + 2 = 1 and -1. So 1, 0 becomes 1, 1 and then 2, 0. At
// shift -1 the moves are 1 and -1, then -1 and 1, which cancel out.
TEST_F(Mirroring, TwoLeavesOfThreePositionsRealignByTheOffsetTable) {
    const std::vector<RealignCase> cases = {
        {1, {1, 0}, {1, 1}, {2, 0}},  // the +1 of mirroring at a positive shift stays
        {-1, {0, 1}, {1, 0}, {0, 1}},
    };
    for (const RealignCase& c : cases) {
        SCOPED_TRACE(c.shift);
        make_pools(3, 1);
        Sequence& y1 = sequence_mem[leaf({{{1, 2, 3}}})];
        Sequence& y2 = sequence_mem[leaf({{{4, 5, 6}}})];
        Sequence& x = sequence_mem[init_sequence()];
        merge(x, y1, y2, c.shift, 0);
        x.ss1 = y1.index;
        x.ss2 = y2.index;
        ASSERT_EQ(track_mem[x.index].trk_len, 4);
        EXPECT_EQ(y1.alignmentshift, c.afterMerge[0]);
        EXPECT_EQ(y2.alignmentshift, c.afterMerge[1]);

        mirror_realign(x);
        EXPECT_EQ(y1.alignmentshift, c.afterMirror[0]);
        EXPECT_EQ(y2.alignmentshift, c.afterMirror[1]);
        EXPECT_EQ(x.alignmentshift, 0);
        EXPECT_EQ(x.mirrored + y1.mirrored + y2.mirrored, 3);

        mirror_realign(x);
        EXPECT_EQ(y1.alignmentshift, c.afterUnmirror[0]);
        EXPECT_EQ(y2.alignmentshift, c.afterUnmirror[1]);
        EXPECT_EQ(x.mirrored + y1.mirrored + y2.mirrored, 0);
    }
}

// The realignment as a plain recursion over the subtree, one subtree move per level.
void reference_toggle_all(Sequence& s) {
    s.mirrored = !s.mirrored;
    if (s.ss1 != -1) reference_toggle_all(sequence_mem[s.ss1]);
    if (s.ss2 != -1) reference_toggle_all(sequence_mem[s.ss2]);
}

// The flag flips first, because its new value selects the direction of the offset formulas below.
// A child's subtree is moved before the recursion enters it, so the moves of all levels above add
// up in the deepest records.
void reference_realign(Sequence& X) {
    X.mirrored = !X.mirrored;
    if (X.ss1 == -1 || X.ss2 == -1) return;
    const int L = track_mem[X.index * trackcount].trk_len;
    const int L1 = track_mem[X.ss1 * trackcount].trk_len;
    const int L2 = track_mem[X.ss2 * trackcount].trk_len;
    const int a = X.shift;
    const int c = X.cutstart;
    int d1, d2;
    if (X.mirrored) {
        d1 = a > 0 ? L - L1 + 2 * c - 2 * a + 1 : L - L1 + 2 * c;
        d2 = a > 0 ? L - L2 + 2 * c : L - L2 + 2 * c + 2 * a;
    } else {
        d1 = a > 0 ? -(L - L1 + 2 * c) + 2 * a : -(L - L1 + 2 * c);
        d2 = a > 0 ? -(L - L2 + 2 * c) : -(L - L2 + 2 * c) - 2 * a;
    }
    for (auto [child, d] : {std::pair{X.ss1, d1}, std::pair{X.ss2, d2}}) {
        Sequence& y = sequence_mem[child];
        if (y.ss1 == -1) {
            y.alignmentshift += d;
            reference_toggle_all(y);
        } else {
            addAlignmentshiftSubtree(y, d);
            reference_realign(y);
        }
    }
}

TEST_F(Mirroring, RealignMatchesOneSubtreeMovePerLevelOnRandomTrees) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 50; ++round) {
        const int leaves = pick(2, 24);
        // A tree of n leaves has n - 1 clusters, so 2n records are enough: 24 leaves make 47
        // records out of 48.
        make_pools(2 * leaves, 1);
        std::vector<int32_t> tops;
        for (int k = 0; k < leaves; ++k) {
            const int32_t p = leaf({{std::vector<float>(pick(0, 12), 1.0f)}});
            // About a quarter of the leaves start with flag 7, so that turning a non-zero flag
            // other than 1 into 0 is covered too.
            sequence_mem[p].mirrored = static_cast<uint8_t>(pick(0, 3) == 0 ? 7 : 0);
            sequence_mem[p].alignmentshift = pick(-9, 9);
            tops.push_back(p);
        }
        while (tops.size() > 1) {
            const size_t i = pick(0, static_cast<int>(tops.size()) - 1);
            const int32_t first = tops[i];
            tops.erase(tops.begin() + i);
            // Drawn after the first pick is erased, so a node cannot be paired with itself.
            const size_t j = pick(0, static_cast<int>(tops.size()) - 1);
            const int32_t p = cluster_of(first, tops[j], pick(-6, 6), pick(0, 3));
            // One track per cluster keeps track index and sequence index equal. The length is
            // random and unrelated to the children's, so the moves can take either sign.
            track_mem[init_track()].trk_len = static_cast<uint16_t>(pick(0, 20));
            sequence_mem[p].mirrored = static_cast<uint8_t>(pick(0, 1));
            sequence_mem[p].alignmentshift = pick(-9, 9);
            tops[j] = p;
        }
        // Both versions must start from the same records: the state is saved, the model runs on
        // the pool, its result is copied out, and the saved state is put back before the real
        // call.
        const std::vector<Sequence> before(sequence_mem, sequence_mem + sequence_mem_offset);
        reference_realign(sequence_mem[tops[0]]);
        const std::vector<Sequence> expected(sequence_mem, sequence_mem + sequence_mem_offset);
        std::copy(before.begin(), before.end(), sequence_mem);
        mirror_realign(sequence_mem[tops[0]]);
        for (int p = 0; p < sequence_mem_offset; ++p) {
            ASSERT_EQ(sequence_mem[p].alignmentshift, expected[p].alignmentshift) << "round " << round << " at " << p;
            ASSERT_EQ(sequence_mem[p].mirrored, expected[p].mirrored) << "round " << round << " at " << p;
        }
    }
}

TEST_F(DeepChain, MirroredTogglesEveryFlagOfTheDeepestChain) {
    mirrored(sequence_mem[root]);
    for (int p = 0; p < sequence_mem_offset; ++p) ASSERT_EQ(sequence_mem[p].mirrored, 1) << p;
}

TEST_F(DeepChain, RealignAccumulatesTheMovesDownTheDeepestChain) {
    // Every cluster has shift 1 and no tracks: a first child moves by -1, a second by 0,
    // on top of what every cluster above it moved.
    mirror_realign(sequence_mem[root]);
    for (int k = 0; k < CLUSTERS; ++k) {
        // The clusters are listed from the bottom up, so the root, at k = CLUSTERS - 1, has depth
        // 0 and does not move, while the bottom cluster has gathered -(CLUSTERS - 1). Its first
        // child, leaves[0], takes one more -1.
        const int depth = CLUSTERS - 1 - k;
        ASSERT_EQ(sequence_mem[clusters[k]].alignmentshift, -depth) << k;
        ASSERT_EQ(sequence_mem[leaves[k + 1]].alignmentshift, -depth) << k;
    }
    EXPECT_EQ(sequence_mem[leaves[0]].alignmentshift, -CLUSTERS);
    for (int p = 0; p < sequence_mem_offset; ++p) ASSERT_EQ(sequence_mem[p].mirrored, 1) << p;
}

}  // namespace

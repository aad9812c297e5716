/*
 * Checks that moving a cluster adds one amount to the alignmentshift of the cluster and of every
 * Sequence below it through ss1 and ss2. The move tests compare the whole pool, so a Sequence
 * skipped, moved twice or moved by mistake shows up. The exit tests expect the process to end with
 * status 1 where a child index is -1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/state.h"
#include "merge/alignment.h"
#include "merge_fixture.h"

namespace {

class SubtreeMove : public MergePools {
protected:
    // Listed by pool index, so expected values follow the order in which the Sequences were made.
    std::vector<int32_t> alignmentshifts() const {
        std::vector<int32_t> shifts;
        for (int p = 0; p < sequence_mem_offset; ++p) shifts.push_back(sequence_mem[p].alignmentshift);
        return shifts;
    }
};

TEST_F(SubtreeMove, ClusterOfTwoLeavesMovesWhole) {
    make_pools(4, 0);
    const int32_t a = leaf({});
    const int32_t b = leaf({});
    leaf({});  // outside the cluster
    sequence_mem[b].alignmentshift = 4;
    const int32_t k = cluster_of(a, b);
    // The amount is added to what is there: b goes from 4 to 9.
    addAlignmentshiftSubtree(sequence_mem[k], 5);
    EXPECT_EQ(alignmentshifts(), (std::vector<int32_t>{5, 9, 0, 5}));
}

TEST_F(SubtreeMove, NestedClusterMovesEveryMemberOnceAndNothingElse) {
    // K = (X = (P, Q), R); S stays outside.
    make_pools(8, 0);
    const int32_t p = leaf({});
    const int32_t q = leaf({});
    const int32_t r = leaf({});
    const int32_t s = leaf({});
    const int32_t x = cluster_of(p, q);
    const int32_t k = cluster_of(x, r);
    sequence_mem[s].alignmentshift = 2;
    sequence_mem[x].alignmentshift = 1;
    addAlignmentshiftSubtree(sequence_mem[k], -3);
    EXPECT_EQ(alignmentshifts(), (std::vector<int32_t>{-3, -3, -3, 2, -2, -3}));
}

TEST_F(DeepChain, SubtreeMoveReachesTheBottomOfTheDeepestChain) {
    addAlignmentshiftSubtree(sequence_mem[root], 7);
    for (int p = 0; p < sequence_mem_offset; ++p) ASSERT_EQ(sequence_mem[p].alignmentshift, 7) << p;
}

TEST_F(SubtreeMove, ALeafHasNoSubtreeToMove) {
    make_pools(1, 0);
    const int32_t a = leaf({});
    // EXPECT_EXIT runs the call in a child process, so the test program outlives the exit.
    EXPECT_EXIT(addAlignmentshiftSubtree(sequence_mem[a], 1), testing::ExitedWithCode(1),
                exactly("Error in call to addAlignmentshiftSubtree, s->ss1 == -1 || s->ss2 == -1 \n"));
}

TEST_F(SubtreeMove, AClusterWithoutSecondChildBelowIsFatal) {
    make_pools(4, 0);
    const int32_t a = leaf({});
    const int32_t b = leaf({});
    // The missing child sits one level below the cluster passed in, so the check must also work
    // during the descent.
    const int32_t broken = cluster_of(a, -1);
    const int32_t k = cluster_of(broken, b);
    EXPECT_EXIT(addAlignmentshiftSubtree(sequence_mem[k], 1), testing::ExitedWithCode(1),
                exactly("Error in call to addAlignmentshiftSubtree, s->ss1 == -1 || s->ss2 == -1 \n"));
}

}  // namespace

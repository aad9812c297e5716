// Merges that record their subtree placement and resolve it once must leave every
// Sequence exactly as merges that walk both subtrees at once do.
#include "merge/deferred_placement.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/state.h"
#include "merge/sequence_merge.h"
#include "merge_fixture.h"

namespace {

struct PlannedMerge {
    int first_top;   // indices into the tops still unmerged
    int second_top;
    int shift;
    uint8_t mirrored;
};

// One random forest: the leaves' tracks and starting fields, and the merges in order.
struct Plan {
    int tracks = 1;
    float cuts = 0.06666f;
    std::vector<std::vector<TrackContent>> leaves;
    std::vector<int32_t> start_shifts;
    std::vector<uint8_t> start_flags;
    std::vector<PlannedMerge> merges;
};

Plan random_plan(std::mt19937& random, int merges_left_out) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    Plan plan;
    plan.tracks = pick(1, 3);
    plan.cuts = pick(0, 3) == 0 ? 0.0f : 0.06666f;
    const int leaves = pick(2, 30);
    const float weights[] = {0, 1, 1, 1, 16, 20};
    for (int k = 0; k < leaves; ++k) {
        std::vector<TrackContent> tracks;
        for (int t = 0; t < plan.tracks; ++t) {
            TrackContent content;
            const int length = pick(0, 3) == 0 ? pick(0, 2) : pick(3, 14);
            for (int i = 0; i < length; ++i) {
                content.values.push_back(static_cast<float>(pick(-4, 9)));
                content.weights.push_back(weights[pick(0, 5)]);
            }
            tracks.push_back(content);
        }
        plan.leaves.push_back(tracks);
        // Starting values the merges add to, near the ends of 32 bits too, where the moves wrap.
        const int choice = pick(0, 5);
        plan.start_shifts.push_back(choice == 0 ? INT32_MAX - pick(0, 3) : choice == 1 ? INT32_MIN + pick(0, 3)
                                                                                       : pick(-9, 9));
        plan.start_flags.push_back(static_cast<uint8_t>(pick(0, 3) == 0 ? 7 : pick(0, 1)));
    }
    for (int tops = leaves; tops > 1 + merges_left_out; --tops) {
        const int first = pick(0, tops - 1);
        int second = pick(0, tops - 2);
        if (second >= first) ++second;
        plan.merges.push_back({first, second, pick(-8, 8), static_cast<uint8_t>(pick(0, 2) != 0)});
    }
    return plan;
}

class DeferredPlacement : public MergePools {
protected:
    // Runs the plan's merges as the clustering run does, the first `walked` of them walking
    // the subtrees and the rest recorded, then resolves. Returns every Sequence record.
    std::vector<Sequence> run(const Plan& plan, size_t walked) {
        const int leaves = static_cast<int>(plan.leaves.size());
        make_pools(2 * leaves, plan.tracks, true);
        cuts = plan.cuts;
        std::vector<int32_t> tops;
        for (int k = 0; k < leaves; ++k) {
            const int32_t p = leaf(plan.leaves[k]);
            sequence_mem[p].alignmentshift = plan.start_shifts[k];
            sequence_mem[p].mirrored = plan.start_flags[k];
            tops.push_back(p);
        }
        for (size_t j = 0; j < plan.merges.size(); ++j) {
            const PlannedMerge& m = plan.merges[j];
            Sequence& first = sequence_mem[tops[m.first_top]];
            Sequence& second = sequence_mem[tops[m.second_top]];
            Sequence& k = sequence_mem[init_sequence()];
            k.ntracks = trackcount;
            if (j < walked) {
                merge(k, first, second, m.shift, m.mirrored);
            } else {
                merge_deferring_placement(k, first, second, m.shift, m.mirrored);
            }
            k.ss1 = first.index;
            k.ss2 = second.index;
            tops[m.first_top] = k.index;
            tops.erase(tops.begin() + m.second_top);
        }
        resolve_deferred_placements();
        return {sequence_mem, sequence_mem + sequence_mem_offset};
    }
};

void expect_same_records(const std::vector<Sequence>& walked, const std::vector<Sequence>& deferred,
                         const std::string& where) {
    ASSERT_EQ(walked.size(), deferred.size()) << where;
    for (size_t p = 0; p < walked.size(); ++p) {
        ASSERT_EQ(walked[p].alignmentshift, deferred[p].alignmentshift) << where << " at " << p;
        ASSERT_EQ(walked[p].mirrored, deferred[p].mirrored) << where << " at " << p;
        ASSERT_EQ(std::memcmp(&walked[p], &deferred[p], sizeof(Sequence)), 0) << where << " at " << p;
    }
}

TEST_F(DeferredPlacement, SameRecordsAsWalkingEveryMergeOnRandomForests) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 200; ++round) {
        // Some plans leave a forest of three trees: each root resolves on its own.
        const Plan plan = random_plan(random, round % 4 == 3 ? 2 : 0);
        const std::vector<Sequence> walked = run(plan, plan.merges.size());
        const size_t walked_first = round % 2 == 0 ? 0 : random() % (plan.merges.size() + 1);
        expect_same_records(walked, run(plan, walked_first),
                            "round " + std::to_string(round) + ", walked first " + std::to_string(walked_first));
    }
}

TEST_F(DeferredPlacement, ChainMirroredAtEveryMerge) {
    // Each merge takes the chain so far as its mirrored second sequence: the bottom of the
    // chain is mirrored thousands of times, as flag and as moves of alternating sign.
    Plan plan;
    plan.tracks = 1;
    for (int k = 0; k < 3000; ++k) {
        const int length = 1 + k % 7;
        plan.leaves.push_back({TrackContent{std::vector<float>(length, 1.0f + k % 3)}});
        plan.start_shifts.push_back(k % 5 - 2);
        plan.start_flags.push_back(k % 11 == 0 ? 7 : 0);
    }
    for (int k = 0; k + 1 < 3000; ++k) plan.merges.push_back({1, 0, (k % 9) - 4, 1});
    expect_same_records(run(plan, plan.merges.size()), run(plan, 0), "chain");
}

TEST_F(DeferredPlacement, NothingMovesBeforeTheResolve) {
    make_pools(3, 1, true);
    const int32_t a = leaf({{{1, 2, 3}}});
    const int32_t b = leaf({{{4, 5, 6}}});
    Sequence& k = sequence_mem[init_sequence()];
    k.ntracks = trackcount;
    merge_deferring_placement(k, sequence_mem[a], sequence_mem[b], 1, 1);
    k.ss1 = a;
    k.ss2 = b;
    EXPECT_TRUE(placements_deferred());
    EXPECT_EQ(sequence_mem[a].alignmentshift, 0);
    EXPECT_EQ(sequence_mem[b].mirrored, 0);
    resolve_deferred_placements();
    EXPECT_FALSE(placements_deferred());
    EXPECT_EQ(sequence_mem[a].alignmentshift, 1);
    EXPECT_EQ(sequence_mem[b].alignmentshift, 0);
    EXPECT_EQ(sequence_mem[b].mirrored, 1);
    // A second resolve has nothing left to apply.
    resolve_deferred_placements();
    EXPECT_EQ(sequence_mem[a].alignmentshift, 1);
    EXPECT_EQ(sequence_mem[b].mirrored, 1);
}

TEST_F(DeferredPlacement, AClusterBeyondThePoolIsAnInternalError) {
    Sequence outside{};
    outside.index = 2 * MAX_SEQUENCES;
    EXPECT_EXIT(defer_placement(outside, 0), testing::ExitedWithCode(1),
                exactly("Error: cluster 131070 lies outside the pool\n"));
}

}  // namespace

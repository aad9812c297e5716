// The merge loop on one thread team against the plain loop (full row-best pass and plain
// search after every merge): whole runs in this process on pools filled here, every
// merge's update shared with teams of several sizes, and every record the runs leave
// compared byte for byte.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <string>
#include <vector>

#include "cluster/compute.h"
#include "cluster/random_pools.h"
#include "compare/instruction_set.h"
#include "compare/shift_search.h"
#include "core/notes.h"
#include "core/state.h"

namespace {

// What a run leaves: every Sequence and Track record taken, and the mirrored copies.
struct RunRecords {
    std::vector<char> sequences;
    std::vector<char> tracks;
    std::vector<char> mirrors;
};

RunRecords run_and_keep(const RunCase& c, uint32_t seed) {
    fill_pools(c, seed);
    compute();
    const int records = sequence_mem_offset;
    const char* sequences = reinterpret_cast<const char*>(sequence_mem);
    const char* tracks = reinterpret_cast<const char*>(track_mem);
    const size_t track_bytes = sizeof(Track) * records * c.tracks;
    RunRecords kept{{sequences, sequences + sizeof(Sequence) * records}, {tracks, tracks + track_bytes}, {}};
    if (mirror_track_mem != nullptr) {
        const char* mirrors = reinterpret_cast<const char*>(mirror_track_mem);
        kept.mirrors.assign(mirrors, mirrors + track_bytes);
    }
    reset_state();
    return kept;
}

// The plain paths for the expected records; the fast paths, each merge's update shared,
// on teams of 1 to 5 threads.
class MergeLoop : public testing::TestWithParam<RunCase> {
protected:
    void TearDown() override {
        set_search_instruction_set(*runnable_instruction_sets().back());
        set_row_best_mode(RowBestMode::refresh);
        set_update_sharing(UpdateSharing::by_cost);
        omp_set_num_threads(saved_threads_);
        notes_wanted = true;
    }
    int saved_threads_ = omp_get_max_threads();
};

TEST_P(MergeLoop, SharedUpdatesLeaveTheRecordsOfThePlainLoop) {
    const RunCase& c = GetParam();
    for (uint32_t seed : {7u, 8u}) {
        set_search_instruction_set(plain_instruction_set());
        set_row_best_mode(RowBestMode::full_pass);
        omp_set_num_threads(2);
        const RunRecords expected = run_and_keep(c, seed);
        set_search_instruction_set(*runnable_instruction_sets().back());
        set_row_best_mode(RowBestMode::refresh);
        set_update_sharing(UpdateSharing::always);
        for (int threads : {1, 2, 3, 5}) {
            omp_set_num_threads(threads);
            const RunRecords got = run_and_keep(c, seed);
            const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(threads) + " threads";
            EXPECT_TRUE(got.sequences == expected.sequences) << where;
            EXPECT_TRUE(got.tracks == expected.tracks) << where;
            EXPECT_TRUE(got.mirrors == expected.mirrors) << where;
        }
    }
}

const RunCase RUN_CASES[] = {
    {"Defaults", 60, 1, 6, 40, 0, 1, false},
    {"OddCountMirroringTies", 47, 1, 4, 12, 1, 1, true},
    {"ThreeTracksStyle3", 33, 3, 5, 30, 1, 3, false},
    {"Style0Tiny", 9, 2, 1, 6, 0, 0, true},
    {"TwoSequences", 2, 1, 3, 8, 1, 2, false},
};

INSTANTIATE_TEST_SUITE_P(Runs, MergeLoop, testing::ValuesIn(RUN_CASES),
                         [](const testing::TestParamInfo<RunCase>& param_info) { return param_info.param.name; });

}  // namespace

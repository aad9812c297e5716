// Whole runs of two sequences under hostile settings and values: weights that cancel
// (NaN), weights beyond 16 bits, infinite weights, trimming fractions of 1 and more,
// extreme least overlaps, touching tracks, empty and inactive tracks, sums that
// overflow, merge ranges beyond 1024, invalid styles. Each fixture's result document
// and standard error were checked by hand once; the run must reproduce them exactly
// under any team size, and every result document stays valid JSON (non-finite values
// are written as null).
#include "support/end_to_end.h"

namespace {

struct WholeRun {
    const char* name;  // data/<name>.json, .out and .err
    int status;
};

void PrintTo(const WholeRun& run, std::ostream* os) { *os << run.name; }

class HostileRun : public testing::TestWithParam<WholeRun> {};

TEST_P(HostileRun, SameStreamsUnderEveryTeamSize) {
    const std::string base = std::string(PROJECT_ROOT) + "/tests/e2e_bad_input/data/" + GetParam().name;
    const std::string input = read_file(base + ".json");
    const std::string out = read_file(base + ".out");
    const std::string err = read_file(base + ".err");
    for (const char* threads : {"1", "4"}) {
        const ToolResult result = run_tool(input, {.args = {}, .env = {{"OMP_NUM_THREADS", threads}}});
        EXPECT_EQ(result.out, out) << threads << " threads";
        EXPECT_EQ(mask_processing_time(result.err), err) << threads << " threads";
        EXPECT_EQ(result.status, GetParam().status) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, HostileRun,
    testing::Values(
        WholeRun{"constant_tracks_each_norm", 0},
        WholeRun{"constant_tracks_norm_one", 0},
        WholeRun{"constant_tracks_norm_two", 0},
        WholeRun{"cuts_five", 0},
        WholeRun{"cuts_negative", 0},
        WholeRun{"cuts_one", 0},
        WholeRun{"empty_tracks", 0},
        WholeRun{"empty_tracks_style_three", 1},
        WholeRun{"empty_tracks_style_two", 1},
        WholeRun{"empty_tracks_style_zero", 0},
        WholeRun{"inactive_tracks", 0},
        WholeRun{"merge_range_beyond_1024", 0},
        WholeRun{"merge_style_two", 1},
        WholeRun{"mincommon_above_one", 1},
        WholeRun{"mincommon_infinity", 1},
        WholeRun{"mincommon_minus_100", 0},
        WholeRun{"mincommon_minus_1e10", 0},
        WholeRun{"mincommon_minus_infinity", 0},
        WholeRun{"mirroring_minus_one", 0},
        WholeRun{"score_style_seven", 1},
        WholeRun{"style_three_single_values", 1},
        WholeRun{"touching_style_two", 0},
        WholeRun{"values_overflow", 0},
        WholeRun{"values_overflow_mirrored", 0},
        WholeRun{"weights_beyond_16_bits", 0},
        WholeRun{"weights_beyond_16_bits_average", 0},
        WholeRun{"weights_cancel", 0},
        WholeRun{"weights_huge_and_infinite", 0},
        WholeRun{"weights_minus_one_average", 0}),
    [](const testing::TestParamInfo<WholeRun>& param_info) { return std::string(param_info.param.name); });

}  // namespace

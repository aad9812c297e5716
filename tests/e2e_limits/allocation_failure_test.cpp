// Under an address-space limit smaller than a pool or the score matrix, the tool names
// the request that failed with its exact byte count and ends with status 1, writing no
// result document: never a crash, never an out-of-memory kill.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "cluster/score_matrix.h"
#include "core/records.h"
#include "support/end_to_end.h"

namespace {

constexpr rlim_t KIBIBYTE = rlim_t{1} << 10;
constexpr rlim_t MEBIBYTE = rlim_t{1} << 20;

// n sequences of `tracks` track objects each, every track empty.
std::string sequences_of_empty_tracks(int n, int tracks, const std::string& settings) {
    std::string track_list;
    for (int t = 0; t < tracks; ++t) track_list += t == 0 ? "{}" : ",{}";
    std::string document = "{\"sequencecount\":" + std::to_string(n) +
                           ",\"trackcount\":" + std::to_string(tracks) + settings + ",\"l\":[";
    for (int s = 0; s < n; ++s) {
        document += (s == 0 ? "{\"t\":[" : ",{\"t\":[") + track_list + "]}";
    }
    return document + "]}";
}

// The largest document: 65535 sequences of one value each.
std::string largest_document(const std::string& settings) {
    std::string document = "{" + settings + "\"sequencecount\":65535,\"trackcount\":1,\"l\":[";
    for (int s = 0; s < 65535; ++s) {
        document += (s > 0 ? "," : "");
        document += "{\"tracks\":[{\"trk\":[" + std::to_string(s % 10) + "],\"weight\":[1]}]}";
    }
    return document + "]}";
}

struct AllocationCase {
    const char* name;
    std::string document;
    rlim_t address_space_bytes;
    std::string expected_err;
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

std::vector<AllocationCase> allocation_cases() {
    const int n_matrix = 20000;
    return {
        // 24 MB of Sequences do not fit beside the program in 24 MiB.
        {"SequencePool", "{\"sequencecount\":65535}", 24 * MEBIBYTE,
         allocation_error(2 * 65535, sizeof(Sequence), "sequence memory")},
        {"TrackPool", "{\"sequencecount\":1000,\"trackcount\":100}", 1024 * MEBIBYTE,
         allocation_error(2 * 1000 * 100, sizeof(Track), "track memory")},
        // The Track pool (663 MB) fits, its mirror of the same size does not.
        {"MirrorPool", sequences_of_empty_tracks(1000, 40, ",\"usemirroring\":1"), 1024 * MEBIBYTE,
         allocation_error(2 * 1000 * 40, sizeof(Track), "mirrored track memory")},
        // The largest document's mirror pool: 131070 Track records beside a Track pool of
        // the same size.
        {"MirrorPoolOfTheLargestDocument", largest_document("\"usemirroring\":1,"), 1800000 * KIBIBYTE,
         allocation_error(2 * 65535, sizeof(Track), "mirrored track memory")},
        // Pools of 338 MB fit, the matrix of 1.4 GB does not.
        {"ScoreMatrix", sequences_of_empty_tracks(n_matrix, 1, ""), 1024 * MEBIBYTE,
         "Sequences: 20000\nTracks: 1\nLongest track length in input sequences: 0\n\n"
         "Calculating 200000000 scores...\n" +
             allocation_error(score_rows_bytes(n_matrix, score_matrix_rows(n_matrix)), 1, "scores memory")},
        // The largest document's matrix: 32768 rows of 65535 cells; the pools (1.1 GB) fit
        // within 4 GB.
        {"ScoreMatrixOfTheLargestDocument", largest_document(""), 4000000 * KIBIBYTE,
         "Sequences: 65535\nTracks: 1\nLongest track length in input sequences: 1\n\n"
         "Calculating 2147385345 scores...\n"
         "Error allocating 13743685696 bytes for scores memory!\n"},
    };
}

class AllocationFailure : public testing::TestWithParam<AllocationCase> {};

TEST_P(AllocationFailure, NamesTheRequestWithItsByteCount) {
    if (!ADDRESS_SPACE_LIMITS_WORK) GTEST_SKIP() << "no address-space limit under the sanitizer";
    const AllocationCase& c = GetParam();
    const ToolResult result = run_tool(c.document, address_space_limit(c.address_space_bytes));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.expected_err);
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Limits, AllocationFailure, testing::ValuesIn(allocation_cases()),
                         [](const testing::TestParamInfo<AllocationCase>& param_info) {
                             return param_info.param.name;
                         });

// A number's text is the one thing read whole (its conversion needs all of it): a
// number of a gigabyte under a limit of 512 MiB ends with the parser's own message, at
// a request of hundreds of megabytes, not with a crash.
TEST(NumberText, BeyondTheAddressSpaceLimitEndsWithTheParsersMessage) {
    if (!ADDRESS_SPACE_LIMITS_WORK) GTEST_SKIP() << "no address-space limit under the sanitizer";
    const ToolResult result = run_tool_streamed(
        StreamedInput{"{\"cuts\":1", "0000000000000000", (uint64_t{1} << 30) / 16, "}"},
        address_space_limit(512 * MEBIBYTE));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    std::smatch bytes;
    ASSERT_TRUE(std::regex_match(result.err, bytes, std::regex("Error allocating ([0-9]+) bytes for JSON text!\n")))
        << result.err;
    EXPECT_GT(std::stoull(bytes[1].str()), uint64_t{128} << 20);
}

}  // namespace

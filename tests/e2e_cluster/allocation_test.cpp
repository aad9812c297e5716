// The largest document under a limit on the address space: the run's allocations fail
// with the exact byte counts and exit status 1, and nothing crashes.
#include <gtest/gtest.h>

#include "e2e_cluster/cluster_run.h"

namespace {

std::string largest_document(bool mirroring) {
    std::string doc = std::string("{") + (mirroring ? "\"usemirroring\":1," : "") +
                      "\"sequencecount\":65535,\"trackcount\":1,\"sequencelist\":[";
    for (int s = 0; s < 65535; ++s) {
        doc += (s > 0 ? "," : "");
        doc += "{\"tracks\":[{\"trk\":[" + std::to_string(s % 10) + "],\"weight\":[1]}]}";
    }
    return doc + "]}";
}

// A sanitized build reserves its shadow memory at start and cannot run within a limit
// on the address space.
#ifdef __SANITIZE_ADDRESS__
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

ToolResult run_within(const std::string& input, const std::string& kilobytes) {
    ToolOptions options;
    options.binary = "/bin/sh";
    options.args = {"-c", "ulimit -v " + kilobytes + " && exec \"$0\"", ALIGNCLUSTER_BINARY};
    options.env = {{"OMP_WAIT_POLICY", "passive"}};
    return run_tool(input, options);
}

TEST(Allocation, TheMatrixThatDoesNotFitReportsItsBytes) {
    if (SANITIZED) GTEST_SKIP() << "no address-space limit under the sanitizer";
    // 32768 rows of 65535 cells of 7 bytes; the pools (1.1 GB) fit within 4 GB.
    const ToolResult result = run_within(largest_document(false), "4000000");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Sequences: 65535\nTracks: 1\nLongest track length in input sequences: 1\n\n"
              "Calculating 2147385345 scores...\n"
              "Error allocating 15032156160 bytes for scores memory!\n");
}

TEST(Allocation, TheMirrorPoolThatDoesNotFitReportsItsBytes) {
    if (SANITIZED) GTEST_SKIP() << "no address-space limit under the sanitizer";
    // 131070 Track records of 8288 bytes, beside a Track pool of the same size.
    const ToolResult result = run_within(largest_document(true), "1800000");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error allocating 1086308160 bytes for mirrored track memory!\n");
}

}  // namespace

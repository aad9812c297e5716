// The merge as the whole tool runs it.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tool.h"

namespace {

std::string two_sequences(const std::string& settings, const std::string& weightsA) {
    return "{\"sequencecount\":2,\"trackcount\":1," + settings +
           "\"sequences\":[{\"identifier\":\"a\",\"tracks\":[{\"trk\":[1,2,3],\"weight\":" + weightsA +
           "}]},{\"identifier\":\"b\",\"tracks\":[{\"trk\":[1,2,3],\"weight\":[1,1,1]}]}]}";
}

TEST(MergeRun, InvalidMergeStyleEndsTheRunAtTheFirstMerge) {
    const ToolResult r = run_tool(two_sequences("\"mergeStyle\":2,", "[1,1,1]"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Sequences: 2\nTracks: 1\nLongest track length in input sequences: 3\n\n"
              "Calculating 2 scores...\nProgress: 0%\ndone\n\n"
              "Merging 2 sequences and calculating scores\n"
              "Invalid mergeStyle passed to merge(...) function\n");
}

TEST(MergeRun, InvalidMergeStyleGoesUnnoticedWithoutAMerge) {
    const ToolResult r = run_tool(
        "{\"sequencecount\":1,\"trackcount\":1,\"mergeStyle\":2,\"sequences\":[{\"identifier\":\"a\","
        "\"tracks\":[{\"trk\":[1,2,3],\"weight\":[1,1,1]}]}]}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("Invalid"), std::string::npos);
    EXPECT_NE(r.out.find("\"mergeStyle\":2"), std::string::npos);
}

TEST(MergeRun, WeightsBeyondSixteenBitsSaturateInTheCluster) {
    // 40000 counts as 32767; with the other leaf's 1 the sum stays at 32767.
    const ToolResult r = run_tool(two_sequences("", "[40000,40000,40000]"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"identifier\":\"cluster 1\",\"tracks\":[{\"name\":\"\",\"trk\":[1.000000,"
                         "2.000000,3.000000],\"weight\":[32767.000000,32767.000000,32767.000000]"),
              std::string::npos)
        << r.out;
}

}  // namespace

// The merge as the whole tool runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"

namespace {

// Both array arguments are pasted in as ready JSON text, so they carry their own brackets.
std::string sequence_json(const std::string& id, const std::string& trk, const std::string& weight) {
    return "{\"identifier\":\"" + id + "\",\"tracks\":[{\"trk\":" + trk + ",\"weight\":" + weight + "}]}";
}

// The settings text is pasted directly before the sequences key, so a non-empty one must end with
// a comma. Both sequences hold 1, 2, 3, so averaging them in place gives the same values under
// different positive weights.
std::string two_sequences(const std::string& settings, const std::string& weightsA,
                          const std::string& weightsB = "[1,1,1]") {
    return "{\"sequencecount\":2,\"trackcount\":1," + settings + "\"sequences\":[" +
           sequence_json("a", "[1,2,3]", weightsA) + "," + sequence_json("b", "[1,2,3]", weightsB) + "]}";
}

// The style is checked only once merging begins, so the scoring progress still reaches the error
// stream before the run stops with status 1 and no result.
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

// A single sequence needs no merge, so the bad style goes unchecked and comes back unchanged in
// the output.
TEST(MergeRun, InvalidMergeStyleGoesUnnoticedWithoutAMerge) {
    const ToolResult r = run_tool(
        "{\"sequencecount\":1,\"trackcount\":1,\"mergeStyle\":2,\"sequences\":[{\"identifier\":\"a\","
        "\"tracks\":[{\"trk\":[1,2,3],\"weight\":[1,1,1]}]}]}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("Invalid"), std::string::npos);
    EXPECT_NE(r.out.find("\"mergeStyle\":2"), std::string::npos);
}

struct WeightSumCase {
    const char* what;
    std::string document;
    std::string clusters;  // every cluster's track, in merge order
};

// The numbers come without brackets here and must be written with six decimals as the tool prints
// them, since the texts are compared exactly.
std::string cluster_track(const std::string& trk, const std::string& weight) {
    return "\"tracks\":[{\"name\":\"\",\"trk\":[" + trk + "],\"weight\":[" + weight + "],\"active\":1}]";
}

TEST(MergeRun, WeightSumsAreStoredWholeAndReadBackAsSixteenBits) {
    const std::vector<WeightSumCase> cases = {
        {"20000 + 20000", two_sequences("", "[20000,20000,20000]", "[20000,20000,20000]"),
         cluster_track("1.000000,2.000000,3.000000", "40000.000000,40000.000000,40000.000000")},
        // 40000 is read as 32767; with the other leaf's 1 the sum is 32768.
        {"40000 + 1", two_sequences("", "[40000,40000,40000]"),
         cluster_track("1.000000,2.000000,3.000000", "32768.000000,32768.000000,32768.000000")},
        // The first cluster stores 40000; the second merge reads it as 32767, so its last
        // value is (3 x 32767 + 4) / 32768 = 3.000031 (it would be 3.000025 from 40000).
        {"a chain of three",
         "{\"sequencecount\":3,\"trackcount\":1,\"sequences\":[" +
             sequence_json("a", "[1,2,3]", "[20000,20000,20000]") + "," +
             sequence_json("b", "[1,2,3]", "[20000,20000,20000]") + "," + sequence_json("c", "[1,2,4]", "[1,1,1]") +
             "]}",
         cluster_track("1.000000,2.000000,3.000000", "40000.000000,40000.000000,40000.000000") +
             cluster_track("1.000000,2.000000,3.000031", "32768.000000,32768.000000,32768.000000")},
    };
    for (const WeightSumCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolResult r = run_tool(c.document);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string clusters;
        // The search resumes one character past the last hit, so each cluster is taken once and
        // the texts join up in output order.
        for (size_t at = r.out.find("\"identifier\":\"cluster "); at != std::string::npos;
             at = r.out.find("\"identifier\":\"cluster ", at + 1)) {
            const size_t begin = r.out.find("\"tracks\":", at);
            // The cut runs up to and including the bracket before the order key. The first closing
            // bracket would not do, because the value and weight arrays end in one too.
            clusters += r.out.substr(begin, r.out.find("],\"order\"", begin) + 1 - begin);
        }
        EXPECT_EQ(clusters, c.clusters) << r.out;
    }
}

}  // namespace

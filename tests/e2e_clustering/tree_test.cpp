// Whole runs whose tree a reader can check by hand: the pair chosen, its shift and
// mirrored flag, the cluster's fields. The runs that end in an error are the bad-input
// suite's.
#include <gtest/gtest.h>

#include "support/end_to_end.h"

namespace {

const std::string SETTINGS_DEFAULT = settings_json() + ",\"sequencelist\":[";
const std::string SETTINGS_MIRRORING = settings_json("1", "1", "3", "1", "1") + ",\"sequencelist\":[";

std::string leaf(const char* identifier, const char* values, int mirrored) {
    return std::string("{\"identifier\":\"") + identifier + "\",\"tracks\":[{\"name\":\"t0\",\"trk\":[" +
           values + "],\"weight\":[1.000000,1.000000,1.000000],\"active\":1}],\"order\":-1,\"ss1\":-1,"
           "\"ss2\":-1,\"cutstart\":0,\"cutend\":0,\"treesize\":1,\"distance\":0.000000,\"mirrored\":" +
           std::to_string(mirrored) + ",\"shift\":0,\"alignmentshift\":0}";
}

// A = [1, 2, 3] against B = [2, 3, 4] under the defaults: D = 4, and shift 0 scores
// -(3 x 0.25^2) = -0.1875, above -17/16 at shift -1 and the rest. The merge averages the
// values at weight 2.
const char* CLUSTER_OF_A_AND_B =
    "{\"identifier\":\"cluster 1\",\"tracks\":[{\"name\":\"t0\",\"trk\":[1.500000,2.500000,3.500000],"
    "\"weight\":[2.000000,2.000000,2.000000],\"active\":1}],\"order\":1,\"ss1\":0,\"ss2\":1,"
    "\"cutstart\":0,\"cutend\":0,\"treesize\":2,\"distance\":-0.187500,\"mirrored\":0,\"shift\":0,"
    "\"alignmentshift\":0}]}";

TEST(Tree, TwoSequencesMergeAtTheirBestShift) {
    const std::string input = make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4}}));
    for (int threads : thread_counts()) {
        const ToolResult result = run_cluster(input, threads);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, SETTINGS_DEFAULT + leaf("s0", "1.000000,2.000000,3.000000", 0) +
                                  "," + leaf("s1", "2.000000,3.000000,4.000000", 0) + "," +
                                  CLUSTER_OF_A_AND_B);
    }
}

TEST(Tree, MirroringFindsTheReversedSequenceAndFlagsIt) {
    // B reversed: only its mirrored copy [2, 3, 4] matches A as well as above.
    const std::vector<SequenceSpec> sequences = one_track_sequences({{1, 2, 3}, {4, 3, 2}});
    const ToolResult on = run_cluster(make_document(sequences, "\"usemirroring\":1,"));
    EXPECT_EQ(on.status, 0);
    EXPECT_EQ(on.out, SETTINGS_MIRRORING + leaf("s0", "1.000000,2.000000,3.000000", 0) +
                          "," + leaf("s1", "4.000000,3.000000,2.000000", 1) + "," +
                          CLUSTER_OF_A_AND_B);
    // Without mirroring the same pair merges directly, at a lower score.
    const ToolResult off = run_cluster(make_document(sequences));
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(jq(off.out, "[.sequencelist[] | .mirrored]"), "[0,0,0]");
    EXPECT_EQ(jq(off.out, ".sequencelist[2].distance < -0.1875"), "true");
}

struct TreeCase {
    const char* what;
    std::vector<std::vector<double>> values;
    std::string settings;
    std::string merges;  // [order, ss1, ss2, treesize] of every cluster
};

TEST(Tree, ChoosesTheHighestPairWithItsTieRules) {
    const std::vector<TreeCase> cases = {
        {"odd n: the pair of slots 1 and 2 lies in row 1, column 0",
         {{0, 0, 9, 0, 0}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
         "",
         "[[1,1,2,2],[2,0,3,3]]"},
        {"ss1 comes from the smaller slot, not the smaller position",
         {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {0, 0, 9, 0, 0}},
         "",
         "[[1,0,1,2],[2,3,2,3]]"},
        {"all equal: lowest row, then lowest column, every time",
         {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
         "",
         "[[1,0,1,2],[2,4,2,3],[3,5,3,4]]"},
        {"a tie within row 1: column 0, the pair (3, 4), beats (1, 2)",
         {{0, 0, 40, 0, 0}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
         "",
         "[[1,3,4,2],[2,1,2,2],[3,6,5,4],[4,0,7,5]]"},
        {"a tie between rows: (0, 3) in row 0 beats the equal (2, 3) in column 0 of row 1",
         {{5, 6, 8}, {0, 0, 40}, {5, 6, 6}, {5, 6, 7}},
         "\"normalization\":0,",
         "[[1,0,3,2],[2,4,2,3],[3,5,1,4]]"},
    };
    for (const TreeCase& c : cases) {
        for (int threads : thread_counts()) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
            const ToolResult result =
                run_cluster(make_document(one_track_sequences(c.values), c.settings), threads);
            ASSERT_EQ(result.status, 0) << result.err;
            const size_t n = c.values.size();
            EXPECT_EQ(jq(result.out, "[.sequencelist[" + std::to_string(n) +
                                         ":][] | [.order,.ss1,.ss2,.treesize]]"),
                      c.merges);
        }
    }
}

}  // namespace

// Whole runs whose tree a reader can check by hand: the pair chosen, its shift and
// mirrored flag, the cluster's fields, and the run's fatal errors.
#include <gtest/gtest.h>

#include "e2e_cluster/cluster_run.h"

namespace {

// Both settings prefixes stop inside the open sequencelist array. A test appends the leaves,
// joined by commas, and then the cluster text, which closes the array and the document.
const char* SETTINGS_DEFAULT =
    "{\"mergeStyle\":1,\"scoreStyle\":1,\"normalization\":3,\"weighting\":1,\"usemirroring\":0,"
    "\"cuts\":0.066660,\"minCommon\":0.200000,\"sequencelist\":[";
const char* SETTINGS_MIRRORING =
    "{\"mergeStyle\":1,\"scoreStyle\":1,\"normalization\":3,\"weighting\":1,\"usemirroring\":1,"
    "\"cuts\":0.066660,\"minCommon\":0.200000,\"sequencelist\":[";

// An input sequence as the result lists it: -1 for order, ss1 and ss2 marks that it was not merged
// from others. The three weights are fixed, so values must hold exactly three numbers, written
// with six decimals as the tool prints them.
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

// ss1 and ss2 are positions in sequencelist: the inputs take 0 and 1, the cluster follows at 2.
// The output must be the same text for each thread count.
TEST(Tree, TwoSequencesMergeAtTheirBestShift) {
    const std::string input = make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4}}));
    for (int threads : thread_counts()) {
        const ToolResult result = run_cluster(input, threads);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, std::string(SETTINGS_DEFAULT) + leaf("s0", "1.000000,2.000000,3.000000", 0) +
                                  "," + leaf("s1", "2.000000,3.000000,4.000000", 0) + "," +
                                  CLUSTER_OF_A_AND_B);
    }
}

// The leaf of s1 keeps its values in input order, 4, 3, 2, and only its flag turns to 1. The
// cluster is the same text as in the test above because the merge uses the mirrored copy.
TEST(Tree, MirroringFindsTheReversedSequenceAndFlagsIt) {
    // B reversed: only its mirrored copy [2, 3, 4] matches A as well as above.
    const std::vector<SequenceSpec> sequences = one_track_sequences({{1, 2, 3}, {4, 3, 2}});
    const ToolResult on = run_cluster(make_document(sequences, "\"usemirroring\":1,"));
    EXPECT_EQ(on.status, 0);
    EXPECT_EQ(on.out, std::string(SETTINGS_MIRRORING) + leaf("s0", "1.000000,2.000000,3.000000", 0) +
                          "," + leaf("s1", "4.000000,3.000000,2.000000", 1) + "," +
                          CLUSTER_OF_A_AND_B);
    // Without mirroring the same pair merges directly, at a lower score.
    const ToolResult off = run_cluster(make_document(sequences));
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(jq(off.out, "[.sequencelist[] | .mirrored]"), "[0,0,0]");
    // Scores are negative here and the higher one is better, so a worse match lies below -0.1875.
    // At shift 0 the differences 3, 1 and 1 would give -(9 + 1 + 1) / 16 = -0.6875; the test sets
    // only the bound.
    EXPECT_EQ(jq(off.out, ".sequencelist[2].distance < -0.1875"), "true");
}

struct TreeCase {
    const char* what;
    std::vector<std::vector<double>> values;
    std::string settings;
    // Compared as text with jq's compact output, so it must hold no spaces.
    std::string merges;  // [order, ss1, ss2, treesize] of every cluster
};

// With n inputs the first cluster stands at position n. In the second case cluster 3 is named
// before sequence 2 because it holds the lower slot. In the last case sequences 0 and 3 differ by
// 1 in a single value, as do 2 and 3, which makes the tie; sequence 1 is far from the others and
// joins last.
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
            // A failed run leaves no document for jq to read, so the test stops here, skipping the
            // remaining cases too.
            ASSERT_EQ(result.status, 0) << result.err;
            const size_t n = c.values.size();
            // The slice from n on drops the input sequences and leaves the n - 1 clusters, in the
            // order they were made.
            EXPECT_EQ(jq(result.out, "[.sequencelist[" + std::to_string(n) +
                                         ":][] | [.order,.ss1,.ss2,.treesize]]"),
                      c.merges);
        }
    }
}

// The run fails only while merging, after the fill has printed its progress. Those lines may come
// in any order, so split_err sets them apart and the test compares the text around them.
TEST(Tree, NoScoreAboveTheSentinelEndsTheRun) {
    struct ErrorCase {
        const char* what;
        std::vector<std::vector<double>> values;
        std::string settings;
        int longest;
    };
    const std::vector<ErrorCase> cases = {
        {"score style outside 0 ... 3", {{1, 2, 3}, {2, 3, 4}}, "\"scoreStyle\":7,", 3},
        {"style 3 with single values: no overlap of two", {{1}, {2}, {3}}, "\"scoreStyle\":3,", 1},
        {"no admissible shift", {{1, 2}, {2, 3}}, "\"minCommon\":1.5,", 2},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.values.size());
        const ToolResult result = run_cluster(make_document(one_track_sequences(c.values), c.settings));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const SplitErr err = split_err(result.err);
        // The text must end with the error: no processing time follows, and no hint about weights,
        // since make_document gives each value weight 1 here.
        EXPECT_EQ(err.after, "done\n\nMerging " + std::to_string(n) +
                                 " sequences and calculating scores\nError: No more scores!\n");
        // 12 characters are the 11 of the label and one digit, so this holds only for cases with
        // fewer than 10 sequences.
        EXPECT_EQ(err.before.substr(0, 12), "Sequences: " + std::to_string(n));
    }
}

// A missing trackcount and one of 0 are refused alike. The error is all of standard error, so the
// run stops before it logs its counts.
TEST(Tree, SequencesWithoutTracksAreRefused) {
    const std::vector<std::string> inputs = {
        "{\"sequencecount\":2,\"sequencelist\":[{\"identifier\":\"a\"},{\"identifier\":\"b\"}]}",
        "{\"sequencecount\":2,\"trackcount\":0,\"sequencelist\":[{\"identifier\":\"a\"},"
        "{\"identifier\":\"b\"}]}",
    };
    for (const std::string& input : inputs) {
        const ToolResult result = run_cluster(input);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "Error: Need a trackcount of at least 1 to compare sequences!\n");
    }
    // One sequence needs no comparison.
    const ToolResult single = run_cluster("{\"sequencecount\":1,\"sequencelist\":[{\"identifier\":\"a\"}]}");
    // The same lack of a trackcount passes here; the output is only checked to be valid JSON, not
    // for its text.
    EXPECT_EQ(single.status, 0);
    EXPECT_TRUE(is_valid_json(single.out));
}

}  // namespace

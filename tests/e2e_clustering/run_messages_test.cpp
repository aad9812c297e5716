// Counts, progress, "done" and the merging line of whole runs, for every thread count.
#include <gtest/gtest.h>

#include "support/end_to_end.h"

namespace {

// The three remainders repeat together only after 7 x 5 x 3 = 105 sequences, so up to 105 profiles
// all differ. Each has four values, the longest length expected for n = 100.
std::vector<std::vector<double>> small_profiles(int n) {
    std::vector<std::vector<double>> values;
    for (int i = 0; i < n; ++i) values.push_back({double(i % 7), double(i % 5), double(i % 3), 1.0});
    return values;
}

// Expected text up to the start of the fill. The caller passes the score count, which in the cases
// below is n times n / 2 rounded down: 3 for n = 3, and 5000 for n = 100, more than its 4950
// pairs.
std::string counts(int n, int tracks, int longest, int scores) {
    return "Sequences: " + std::to_string(n) + "\nTracks: " + std::to_string(tracks) +
           "\nLongest track length in input sequences: " + std::to_string(longest) +
           "\n\nCalculating " + std::to_string(scores) + " scores...\n";
}

// Expected text from the end of the fill on. The letter N stands in place of the measured
// milliseconds, which differ from run to run.
std::string merging(int n, const std::vector<int>& progress) {
    std::string text = "done\n\nMerging " + std::to_string(n) + " sequences and calculating scores\n";
    for (int v : progress) text += "Progress: " + std::to_string(v) + "%\n";
    return text + "Processing time: N (ms)\n";
}

// One input with the three stretches of standard error expected from it: before the fill, the
// fill's progress, and the rest.
struct MessagesCase {
    const char* what;
    std::string input;
    std::string before;
    std::vector<int> fill;
    std::string after;
    // The n inputs plus n - 1 clusters, so 2n - 1 for n = 3 gives 5; 0 when there are no
    // sequences.
    int sequences_written;
};

// Includes last only if it is an even distance from first: 0 to 48 gives 25 values, and so does 52
// to 100.
std::vector<int> every_second_up_to(int first, int last) {
    std::vector<int> values;
    for (int v = first; v <= last; v += 2) values.push_back(v);
    return values;
}

TEST(RunMessages, CountsProgressAndMergingLines) {
    // The percentages fit one scale of 2n steps shared by fill and merging, rounded down: for n =
    // 3, 33 is step 2 of 6 and 83 is step 5 of 6.
    const std::vector<MessagesCase> cases = {
        {"no counts at all", "{}", counts(-1, -1, 0, 0), {}, merging(-1, {}), 0},
        {"n = 0", "{\"sequencecount\":0,\"trackcount\":1,\"sequencelist\":[]}", counts(0, 1, 0, 0),
         {}, merging(0, {}), 0},
        {"n = 1", make_document(one_track_sequences({{1, 2, 3}})), counts(1, 1, 3, 0), {0},
         merging(1, {}), 1},
        {"n = 2", make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4, 5}})), counts(2, 1, 4, 2),
         {0}, merging(2, {100}), 3},
        {"n = 3", make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4}, {9, 1}})),
         counts(3, 1, 3, 3), {0, 33}, merging(3, {83}), 5},
        // s = 4: rows 0, 4, ..., 96 print 0 ... 48, merges 3, 7, ..., 99 print 52 ... 100.
        {"n = 100", make_document(one_track_sequences(small_profiles(100))),
         counts(100, 1, 4, 5000), every_second_up_to(0, 48),
         merging(100, every_second_up_to(52, 100)), 199},
    };
    for (const MessagesCase& c : cases) {
        // The expected text is the same for each thread count, so progress lines may neither
        // multiply nor go missing when threads share the fill.
        for (int threads : thread_counts()) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
            const ToolResult result = run_cluster(c.input, threads);
            EXPECT_EQ(result.status, 0);
            const SplitErr err = split_err(result.err);
            EXPECT_EQ(err.before, c.before);
            EXPECT_EQ(err.fill, progress_lines(c.fill));
            EXPECT_EQ(err.after, c.after);
            // Stops here on broken output, because the jq query below needs a document it can
            // parse.
            ASSERT_TRUE(is_valid_json(result.out));
            EXPECT_EQ(jq(result.out, ".sequencelist | length"), std::to_string(c.sequences_written));
        }
    }
}

TEST(RunMessages, ClustersSitInMergeOrderAfterTheInputs) {
    // Nine inputs take positions 0 to 8 and the eight clusters 9 to 16, which is why the queries
    // slice from 9 and look for the root at 16.
    const ToolResult result = run_cluster(make_document(one_track_sequences(small_profiles(9))));
    ASSERT_EQ(result.status, 0);
    // Position n + k - 1 holds the cluster of merge k; the last one is the root.
    EXPECT_EQ(jq(result.out, "[.sequencelist[9:][] | .order]"), "[1,2,3,4,5,6,7,8]");
    EXPECT_EQ(jq(result.out, "[.sequencelist[9:][] | .identifier == \"cluster \\(.order)\"] | all"),
              "true");
    EXPECT_EQ(jq(result.out, ".sequencelist[16].treesize"), "9");
    // Every position but the root's is the child of exactly one cluster.
    EXPECT_EQ(jq(result.out, "[.sequencelist[9:][] | .ss1, .ss2] | sort"),
              "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]");
    // A cluster's treesize is the sum of its children's.
    EXPECT_EQ(jq(result.out, ".sequencelist as $l | [$l[9:][] | .treesize == $l[.ss1].treesize + "
                             "$l[.ss2].treesize] | all"),
              "true");
}

}  // namespace

// Whole runs on generated documents: every score style and normalisation, mirroring,
// weights, trimming and several tracks; the same output for every thread count and from
// the reference tool.
#include <gtest/gtest.h>

#include "e2e_clustering/generated_documents.h"

namespace {

// The name is what SCOPED_TRACE prints when a document's run differs; without it a failure inside
// the loops would not tell which settings caused it.
struct NamedKind {
    std::string name;
    GeneratedKind kind;
};

// Crosses styles 0 to 3 with normalisations 0 to 3, giving 16 kinds of n sequences each. The
// settings are joined as raw JSON members that each carry their own trailing comma, so extra must
// be empty or end in a comma too: style 2, norm 1 and no extra give
// "scoreStyle":2,"normalization":1, and nothing more.
std::vector<NamedKind> every_style_and_normalisation(int n, const std::string& extra) {
    std::vector<NamedKind> kinds;
    for (int style = 0; style <= 3; ++style) {
        for (int norm = 0; norm <= 3; ++norm) {
            GeneratedKind kind;
            kind.n = n;
            kind.settings = "\"scoreStyle\":" + std::to_string(style) + ",\"normalization\":" +
                            std::to_string(norm) + "," + extra;
            // The name repeats extra, so the mirrored and unmirrored kinds of the same style and
            // norm stay apart in one test's trace.
            kinds.push_back({"style " + std::to_string(style) + " norm " + std::to_string(norm) +
                                 " " + extra,
                             kind});
        }
    }
    return kinds;
}

// Each kind starts as a copy of plain or mirrored and changes a few fields, so n carries over to
// all seven. A copy of mirrored also inherits its settings text.
std::vector<NamedKind> varied_documents(int n) {
    std::vector<NamedKind> kinds;
    GeneratedKind plain;
    plain.n = n;
    kinds.push_back({"defaults", plain});
    GeneratedKind mirrored = plain;
    mirrored.settings = "\"usemirroring\":1,";
    kinds.push_back({"mirroring", mirrored});
    // Rounding to 1.0 leaves only whole numbers from 0 to 7 in these short sequences, so equal
    // scores are likely and the choice among them must not depend on which thread finds one first.
    GeneratedKind ties = mirrored;
    ties.rounding = 1.0;
    ties.min_length = 6;
    ties.max_length = 10;
    kinds.push_back({"integer values: ties", ties});
    GeneratedKind weights = mirrored;
    weights.random_weights = true;
    // Appending keeps the inherited mirroring member; a plain assignment would switch mirroring
    // off for this kind.
    weights.settings += "\"mergeStyle\":0,";
    kinds.push_back({"weights 1 to 3, average merge", weights});
    GeneratedKind weightless = plain;
    // About one sequence in seven gets weight 0 at all its positions. This is the one kind whose
    // run may end with an error, which the tests below allow for.
    weightless.zero_weights = true;
    kinds.push_back({"weights 0: NaN in merged tracks", weightless});
    GeneratedKind tracks = mirrored;
    tracks.tracks = 3;
    tracks.inactive_track = true;
    tracks.settings += "\"scoreStyle\":3,\"weighting\":0,";
    kinds.push_back({"three tracks, some inactive, style 3", tracks});
    GeneratedKind wide = plain;
    wide.settings = "\"minCommon\":0,\"scoreStyle\":2,";
    kinds.push_back({"minCommon 0, style 2", wide});
    return kinds;
}

// The run with the first thread count is the yardstick, and the runs with the other counts are
// compared with it. The fixed seed gives each kind the same document whenever the test runs.
TEST(GeneratedRuns, SameOutputForEveryThreadCount) {
    std::vector<NamedKind> kinds = varied_documents(80);
    for (const NamedKind& k : every_style_and_normalisation(30, "\"usemirroring\":1,")) kinds.push_back(k);
    for (const NamedKind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string input = generated_document(k.kind, 17);
        const ToolResult first = run_cluster(input, thread_counts()[0]);
        // A failed run is accepted for zero weights only, and it is still compared below: the
        // other thread counts must then fail in the same way.
        if (!k.kind.zero_weights) { ASSERT_EQ(first.status, 0) << first.err; }
        if (first.status == 0) { ASSERT_TRUE(is_valid_json(first.out)); }
        for (size_t t = 1; t < thread_counts().size(); ++t) {
            SCOPED_TRACE(testing::Message() << thread_counts()[t] << " threads");
            expect_same_run(first, run_cluster(input, thread_counts()[t]));
        }
    }
}

// Covers 39 documents: 7 varied ones, then the 16 style and norm pairs without and with mirroring.
// The varied ones are larger than in the thread test, 300 sequences instead of 80.
TEST(GeneratedRuns, SameOutputAsTheReferenceBuild) {
    std::vector<NamedKind> kinds = varied_documents(300);
    for (const NamedKind& k : every_style_and_normalisation(60, "")) kinds.push_back(k);
    for (const NamedKind& k : every_style_and_normalisation(40, "\"usemirroring\":1,")) kinds.push_back(k);
    for (const NamedKind& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string input = generated_document(k.kind, 5);
        const ToolResult fast = run_cluster(input);
        // NaN in merged tracks may leave nothing to choose before the root: then both
        // builds end with the same error.
        if (!k.kind.zero_weights) { ASSERT_EQ(fast.status, 0) << fast.err; }
        if (fast.status == 0) { ASSERT_TRUE(is_valid_json(fast.out)); }
        expect_same_run(fast, run_cluster(input, 0, ALIGNCLUSTER_REFERENCE_BINARY));
    }
}

TEST(GeneratedRuns, TrimmingStartsOnceAPositionWeighsSixteen) {
    GeneratedKind kind;
    kind.n = 40;
    kind.min_length = 20;
    kind.max_length = 30;
    const ToolResult result = run_cluster(generated_document(kind, 3));
    ASSERT_EQ(result.status, 0) << result.err;
    // With unit weights no position of a cluster weighs more than its treesize, so only
    // clusters of 16 or more can be trimmed, and some of them are.
    EXPECT_EQ(jq(result.out, "[.sequencelist[] | select(.treesize < 16) | .cutstart + .cutend] | add"),
              "0");
    // The root has treesize 40, so this selection is not empty; a sum above 0 shows that trimming
    // really happened and that the check before it did not pass merely because nothing is ever
    // cut.
    EXPECT_EQ(jq(result.out, "[.sequencelist[] | select(.treesize >= 16) | .cutstart + .cutend] | add > 0"),
              "true");
}

// Of the 12 inputs, sequences 0, 5 and 10 have their third track inactive. The 11 clusters follow
// from position 12 on, hence the slices at 12.
TEST(GeneratedRuns, ClustersHaveEveryTrackAndAllAreActive) {
    GeneratedKind kind;
    kind.n = 12;
    kind.tracks = 3;
    kind.inactive_track = true;
    const ToolResult result = run_cluster(generated_document(kind, 9));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(jq(result.out, "[.sequencelist[] | .tracks | length] | unique"), "[3]");
    EXPECT_EQ(jq(result.out, "[.sequencelist[12:][] | .tracks[].active] | unique"), "[1]");
    // The inputs keep their own flags in the output, so both values must turn up here; this proves
    // that the clusters above had inactive tracks to merge.
    EXPECT_EQ(jq(result.out, "[.sequencelist[:12][] | .tracks[2].active] | unique"), "[0,1]");
    // A merged track keeps the name of its first parent's track.
    EXPECT_EQ(jq(result.out, "[.sequencelist[12:][] | [.tracks[].name]] | unique"),
              "[[\"t0\",\"t1\",\"t2\"]]");
}

}  // namespace

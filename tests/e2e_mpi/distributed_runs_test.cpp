// The tool spread over 1 to 4 MPI processes against the single-process tool: the same
// result document byte for byte, the same standard error (the fill's progress lines as
// a set) and the same exit status, on generated documents, on documents with ties,
// NaN scores and fewer rows than processes, and on the bad-input cases that reach the
// clustering run. One thread per process, so that four processes share two cores.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_clustering/generated_documents.h"
#include "e2e_mpi/distributed_run.h"

namespace {

struct Document {
    std::string name;
    std::string input;
};

// Compares the single-process run with the distributed ones for each number of processes.
void expect_same_for_ranks(const Document& document, const std::vector<int>& ranks) {
    SCOPED_TRACE(document.name);
    const ToolResult single = run_cluster(document.input, 1);
    for (int r : ranks) {
        SCOPED_TRACE(testing::Message() << r << " processes");
        expect_same_run(single, run_distributed(document.input, r));
    }
}

const std::vector<int> EVERY_COUNT = {1, 2, 3, 4};

Document generated(const std::string& name, GeneratedKind kind, uint64_t seed) {
    return {name, generated_document(kind, seed)};
}

// Copies of two short profiles: most pairs score alike, in one row and across rows.
Document tied_copies(int n) {
    std::vector<std::vector<double>> values;
    for (int i = 0; i < n; ++i) values.push_back(i % 3 == 0 ? std::vector<double>{1, 2, 1} : std::vector<double>{2, 1, 2});
    return {"tied copies, n = " + std::to_string(n), make_document(one_track_sequences(values))};
}

TEST(DistributedRuns, SameAsOneProcessOnVariedDocuments) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    GeneratedKind plain;
    plain.n = 40;
    GeneratedKind mirrored = plain;
    mirrored.n = 41;
    mirrored.settings = "\"usemirroring\":1,";
    GeneratedKind ties = mirrored;
    ties.rounding = 1.0;
    ties.min_length = 6;
    ties.max_length = 10;
    GeneratedKind weightless = plain;
    weightless.n = 33;
    weightless.zero_weights = true;  // NaN in merged tracks, NaN scores
    GeneratedKind tracks = mirrored;
    tracks.n = 23;
    tracks.tracks = 3;
    tracks.inactive_track = true;
    tracks.random_weights = true;
    tracks.settings += "\"mergeStyle\":0,";
    for (const Document& d : {generated("defaults, n = 40", plain, 11),
                              generated("mirroring, n = 41", mirrored, 12),
                              generated("integer values: ties, mirroring", ties, 13),
                              generated("weights 0: NaN scores", weightless, 14),
                              generated("three tracks, weights, average merge", tracks, 15),
                              tied_copies(17)}) {
        expect_same_for_ranks(d, EVERY_COUNT);
    }
    // The merge steps shared by threads inside each process as well.
    const Document mirroring = generated("mirroring, 2 processes of 3 threads", mirrored, 12);
    SCOPED_TRACE(mirroring.name);
    expect_same_run(run_cluster(mirroring.input, 1), run_distributed(mirroring.input, 2, "", 3));
    // Rows of several blocks of the fill's columns, each row shared by a process's threads.
    GeneratedKind wide = mirrored;
    wide.n = 150;
    const Document rows_of_blocks = generated("n = 150, 3 processes of 2 threads", wide, 16);
    SCOPED_TRACE(rows_of_blocks.name);
    expect_same_run(run_cluster(rows_of_blocks.input, 1), run_distributed(rows_of_blocks.input, 3, "", 2));
}

// 3 processes, each started through `wrapper`, on n sequences of 150 to 200 values
// with mirroring, against one process.
void expect_same_for_three_processes(const std::string& name, int n, uint64_t seed, const std::string& wrapper) {
    GeneratedKind kind;
    kind.n = n;
    kind.min_length = 150;
    kind.max_length = 200;
    kind.settings = "\"usemirroring\":1,";
    const Document document = generated(name, kind, seed);
    SCOPED_TRACE(document.name);
    expect_same_run(run_cluster(document.input, 1), run_distributed(document.input, 3, wrapper));
}

// Process 0 of 2 threads, the others of one: the processes of one thread must not wait
// for searches that a process of a team never lists, nor send it results it never takes.
TEST(DistributedRuns, SameAsOneProcessWhenProcessesHaveDifferentThreadCounts) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    expect_same_for_three_processes("n = 150, process 0 of 2 threads, 2 of one", 150, 18,
                                    "if [ \"$OMPI_COMM_WORLD_RANK\" = 0 ]; then export OMP_NUM_THREADS=2; fi; "
                                    "exec \"$0\"");
}

// Processes of one thread take each other's searches of a merge once their own are done.
// All on one core, one of them is descheduled now and then in the middle of its own
// searches, and the others take the rest of them and send their results back.
TEST(DistributedRuns, SameAsOneProcessWhenProcessesShareOneCore) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    expect_same_for_three_processes(
        "n = 200, mirroring, 3 processes on one core", 200, 17,
        "exec taskset -c \"$(sed -n 's/^Cpus_allowed_list:[^0-9]*\\([0-9]*\\).*/\\1/p' /proc/self/status)\" \"$0\"");
}

TEST(DistributedRuns, SameAsOneProcessForFewSequences) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    // No cluster: nothing to deal but the one row of n = 1.
    for (const Document& d : {Document{"no counts", "{}"},
                              Document{"n = 0", "{\"sequencecount\":0,\"trackcount\":1,\"sequencelist\":[]}"},
                              Document{"n = 1", make_document(one_track_sequences({{1, 2, 3}}))}}) {
        expect_same_for_ranks(d, {3});
    }
    // n = 2 and 3 have two rows, fewer than the processes.
    std::vector<Document> documents = {
        {"n = 2", make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4, 5}}))},
        {"n = 3", make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4}, {9, 1}}))},
        {"n = 5, mirroring", make_document(one_track_sequences({{1, 2, 3}, {3, 2, 1}, {5, 1, 1, 2}, {2, 2}, {1, 9, 4}}),
                                           "\"usemirroring\":1,")},
        tied_copies(3),
        tied_copies(6),
    };
    for (const Document& d : documents) expect_same_for_ranks(d, EVERY_COUNT);
}

TEST(DistributedRuns, SameAsOneProcessForEveryStyleAndNormalisation) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    // Each combination with one count of processes, 2, 3 and 4 in turn.
    int turn = 0;
    for (int style = 0; style <= 3; ++style) {
        for (int norm = 0; norm <= 3; ++norm) {
            GeneratedKind kind;
            kind.n = 24 + turn % 2;
            kind.settings = "\"scoreStyle\":" + std::to_string(style) + ",\"normalization\":" +
                            std::to_string(norm) + "," + (turn % 2 ? "\"usemirroring\":1," : "");
            const std::string name = "style " + std::to_string(style) + " norm " + std::to_string(norm);
            expect_same_for_ranks(generated(name, kind, 100 + turn), {2 + turn % 3});
            ++turn;
        }
    }
}

TEST(DistributedRuns, SameErrorsAndStatusForBadInput) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    std::vector<Document> documents = {
        {"syntax error", "{\"sequencecount\":2,]"},
        {"incomplete document", "{\"sequencecount\":2"},
        {"reader error", "{\"sequencecount\":65536}"},
        {"no tracks to compare", "{\"sequencecount\":2,\"trackcount\":0,\"sequencelist\":[{\"tracks\":[]},{\"tracks\":[]}]}"},
    };
    // The hostile whole runs of the single-process tests that end in an error or warn:
    // invalid styles, "No more scores!", merged tracks beyond 1024 values.
    const std::filesystem::path data = std::filesystem::path(PROJECT_ROOT) / "tests/e2e_bad_input/data";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::filesystem::path err = std::filesystem::path(entry.path()).replace_extension(".err");
        const std::string expected = entry.path().extension() == ".json" ? read_file(err.string()) : "";
        if (expected.find("Error") != std::string::npos || expected.find("Invalid") != std::string::npos ||
            expected.find("Warning") != std::string::npos) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 3u);
    for (const auto& file : files) documents.push_back({file.filename().string(), read_file(file.string())});
    int turn = 0;
    for (const Document& d : documents) expect_same_for_ranks(d, {2 + turn++ % 3});
}

// The command line as the single-process tool reads it: the input from a file, the
// result to a file (written by process 0 alone), exact numbers, and the same refusals.
TEST(DistributedRuns, SameCommandLine) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    char pattern[] = "/tmp/aligncluster-mpi-files-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    const std::string input = make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4}, {5, 1, 2}}));
    const std::string in_path = (dir / "in.json").string(), out_path = (dir / "r.json").string();
    std::ofstream(in_path) << input;
    std::ofstream(out_path) << "old";
    const ToolResult single = run_cluster(input, 1);
    const ToolResult to_file = run_distributed("", 3, "", 1, {in_path, "-o", out_path});
    EXPECT_EQ(to_file.status, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(out_path), single.out);
    expect_same_run(single, ToolResult{single.out, to_file.err, to_file.status});
    const ToolResult exact_alone = run_tool(input, {.args = {"--quiet", "--exact-numbers"}});
    const ToolResult exact = run_distributed(input, 2, "", 1, {"--quiet", "--exact-numbers"});
    EXPECT_NE(exact_alone.out, single.out);
    EXPECT_EQ(exact.out, exact_alone.out);
    EXPECT_EQ(exact.err, "");
    // The hint after "No more scores!" for tracks whose weights are all 0.
    std::vector<SequenceSpec> weightless = one_track_sequences({{1, 2, 3}, {2, 3, 4}, {5, 3, 4}});
    for (SequenceSpec& sequence : weightless) sequence.tracks[0].weights = {0, 0, 0};
    const std::string unweighted = make_document(weightless);
    const ToolResult hint_alone = run_tool(unweighted, {.args = {"--quiet"}});
    EXPECT_NE(hint_alone.err.find("Hint: every weight of sequence 0, track 0 is 0"), std::string::npos);
    expect_same_run(hint_alone, run_distributed(unweighted, 3, "", 1, {"--quiet"}));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-x"}, {"-o"}, {(dir / "missing.json").string()}, {"-o", (dir / "none" / "r.json").string()}}) {
        SCOPED_TRACE(args.back());
        ToolOptions options{.args = args};
        const ToolResult alone = run_tool(input, options);
        EXPECT_EQ(alone.status, 1);
        expect_same_run(alone, run_distributed(input, 2, "", 1, args));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A sanitized build reserves its shadow memory at start and cannot run within a limit
// on the address space.
#ifdef __SANITIZE_ADDRESS__
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string largest_document() {
    std::ostringstream doc;
    doc << "{\"sequencecount\":65535,\"trackcount\":1,\"sequencelist\":[";
    for (int s = 0; s < 65535; ++s) doc << (s > 0 ? "," : "") << "{\"tracks\":[{\"trk\":[" << s % 10 << "],\"weight\":[1]}]}";
    doc << "]}";
    return doc.str();
}

TEST(DistributedRuns, TheProcessWhoseCellsDoNotFitReportsItsBytesAlone) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    if (SANITIZED) GTEST_SKIP() << "no address-space limit under the sanitizer";
    // Each of 4 processes holds 16384 of the 65535 cells of each of the 32768 rows, ten
    // to a line of 64 bytes (and one line for the alignment): a quarter of the
    // single-process matrix. Only process 2 runs within
    // 4 GB, where its cells do not fit beside the pools (1.1 GB); the others could
    // allocate theirs.
    const ToolResult result = run_distributed(
        largest_document(), 4,
        "if [ \"$OMPI_COMM_WORLD_RANK\" = 2 ]; then ulimit -v 4000000; fi && exec \"$0\"");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Lines of two processes reach the launcher through two pipes: compared as a set.
    EXPECT_EQ(sorted_lines(result.err),
              sorted_lines("Sequences: 65535\nTracks: 1\nLongest track length in input sequences: 1\n\n"
                           "Calculating 2147385345 scores...\n"
                           "Error allocating 3435973952 bytes for scores memory!\n"));
}

}  // namespace

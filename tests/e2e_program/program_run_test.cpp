// The program run: the documents it accepts whole, the "null" lines before the result,
// the command-line counts, and the example document.
#include "core/records.h"
#include "support/end_to_end.h"

namespace {

// Feeds whole documents to the tool and compares both output streams and the exit status with
// exact text. A RunCase carries the input, the expected output, error text and status, and last
// the optional arguments; GetParam hands it to expect_run. The example document has a test of its
// own, since its result is checked by status and opening bytes, not in full.
class ProgramRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, GivesExactStreamsAndStatus) { expect_run(GetParam()); }

// A count is -1 when neither the document nor the command line sets it; the last 0 goes with a run
// that has no track values.
const std::string NO_COUNTS_LOG = no_cluster_log(-1, -1, 0);

// Three nulls at three nesting depths give three "null" lines, and the result follows unchanged.
INSTANTIATE_TEST_SUITE_P(
    Documents, ProgramRun,
    ::testing::Values(
        RunCase{"empty object", "{}", EMPTY_RESULT, NO_COUNTS_LOG, 0},
        RunCase{"empty array", "[]", EMPTY_RESULT, NO_COUNTS_LOG, 0},
        RunCase{"null lines stand before the document", "{\"a\":null,\"b\":[null,[null]]}",
                "null\nnull\nnull\n" + EMPTY_RESULT, NO_COUNTS_LOG, 0}));

// A first number sets sequencecount, a second trackcount, only when exactly two are
// given (tests/e2e_program/command_line_test.cpp has the arguments that are no numbers).
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgramRun,
    ::testing::Values(
        RunCase{"with the counts on the command line trackcount may come first",
                "{\"trackcount\":3,\"sequencecount\":1,\"s\":[{\"t\":[{},{},{}]}]}",
                one_sequence_result(settings_json(), track_json("", "") + "," + track_json("", "") + "," +
                                                         track_json("", "")),
                no_cluster_log(1, 3, 0), 0, {"1", "3"}},
        RunCase{"a first argument -1 is the default", "{}", EMPTY_RESULT, NO_COUNTS_LOG, 0, {"-1"}},
        RunCase{"white space and a sign", "{}", "",
                "Error: the document has fewer sequences (0) than sequencecount (7)\n", 1, {" \t+7"}},
        RunCase{"a count beyond 32 bits keeps the low 32 bits", "{}", "",
                "Error: the document has fewer sequences (0) than sequencecount (1215752191)\n", 1,
                {"99999999999"}},
        RunCase{"a negative count sizes no Track pool", "{\"trackcount\":1}", "",
                allocation_error(-10, sizeof(Track), "track memory"), 1, {"-5"}},
        RunCase{"two counts: the second is trackcount", "{\"sequencecount\":1,\"s\":[{}]}", "",
                "Error: sequence 0 has fewer tracks (0) than trackcount (2)\n", 1, {"1", "2"}},
        RunCase{"three or more: only the first is used", "{\"sequencecount\":1,\"s\":[{}]}",
                one_sequence_result(settings_json(), ""), no_cluster_log(1, -1, 0), 0, {"1", "2", "3"}}));

TEST(ProgramRunExample, TheExampleDocumentIsRead) {
    const ToolResult result = run_tool(read_file(PROJECT_ROOT "/examples/profiles.json"));
    // The tool's error text is streamed in so that a failure shows its reason.
    EXPECT_EQ(result.status, 0) << result.err;
    // With start position 0, rfind can match at index 0 alone, so this asks whether the output
    // begins with the settings text.
    EXPECT_EQ(result.out.rfind(settings_json().substr(0, 15), 0), 0u);
}

}  // namespace

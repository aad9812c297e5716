// The program run: command-line counts, syntax errors with their offsets, the end of
// input, the processing time and the streams.
#include <unistd.h>

#include "e2e_support.h"

namespace {

using namespace std::string_literals;

// Checks the tool from the outside: how it reads arguments and input bytes, which error wins when
// two are possible, and what it does when a standard stream fails. Table cases go through
// expect_run, which drops the error lines before the processing time; a run that fails before that
// line has its whole error text compared. The stream tests start the tool through a shell instead,
// because the redirections must be in place before it runs.
class ProgramRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, GivesExactStreamsAndStatus) { expect_run(GetParam()); }

// Reported when the input runs out before a document is complete, so it carries no offset; empty
// input counts as such a case.
const std::string END_ERROR = "JSON_parser_end: syntax error\n";

std::string syntax_error_at(int byte) {
    // The offset counts from 0 and names the refused byte: in "{}x" it is 2.
    return "JSON_parser_char: syntax error, byte " + std::to_string(byte) + "\n";
}

// A number is read once the byte after it is accepted. In {"sequencecount":70000x the digits fill
// bytes 17 to 21 and the x at 22 is refused first; with a space there, the number is complete and
// its range is checked before the x is seen. The s suffix on the literals with a zero byte keeps
// the bytes behind it, which a plain literal would lose on conversion to std::string.
INSTANTIATE_TEST_SUITE_P(
    Syntax, ProgramRun,
    ::testing::Values(
        RunCase{"empty input", "", {}, "", END_ERROR, 1},
        RunCase{"only white space", " \n\t\r ", {}, "", END_ERROR, 1},
        RunCase{"incomplete document", "{\"a\":1", {}, "", END_ERROR, 1},
        RunCase{"empty object", "{}", {}, EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"empty array", "[]", {}, EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"letter after the document", "{}x", {}, "", syntax_error_at(2), 1},
        RunCase{"white space after the document", "{} \n\t\r", {}, EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"zero byte ends the input", "{}\0garbage"s, {}, EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"zero byte inside the document", "{\0}"s, {}, "", END_ERROR, 1},
        RunCase{"19 arrays deep", std::string(19, '[') + std::string(19, ']'), {}, EMPTY_DOCUMENT,
                PROCESSING_TIME, 0},
        RunCase{"the 20th array is rejected", std::string(20, '['), {}, "", syntax_error_at(19), 1},
        RunCase{"block comments between tokens", "/*a*/{/* b */\"x\"/**/:/***/1/*/*/}/* c */", {},
                EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"line comment rejected at its second slash", "{}//", {}, "", syntax_error_at(3), 1},
        RunCase{"number ended by a bad byte: syntax first", "{\"sequencecount\":70000x", {}, "",
                syntax_error_at(22), 1},
        RunCase{"number ended by white space: count first", "{\"sequencecount\":70000 x", {}, "",
                "Error: sequencecount (70000) exceeds MAX_SEQUENCES (65535)\n", 1},
        RunCase{"a reader error ends reading before a later syntax error",
                "{\"sequencecount\":65536}}}", {}, "",
                "Error: sequencecount (65536) exceeds MAX_SEQUENCES (65535)\n", 1},
        RunCase{"null lines stand before the document", "{\"a\":null,\"b\":[null,[null]]}", {},
                "null\nnull\nnull\n" + EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"null lines stay on a later syntax error", "[null]x", {}, "null\n",
                syntax_error_at(6), 1}));

// 4294967297 is 2^32 + 1, so its low 32 bits give 1. The -6 records expected for "  -3" are 2 * -3
// * 1, twice the product of the two counts. The arguments "abc" and "x" both become 0, which an
// empty document satisfies.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ProgramRun,
    ::testing::Values(
        RunCase{"trackcount before sequencecount needs the command line",
                "{\"trackcount\":3,\"sequencecount\":1}", {}, "",
                "Error: Need sequencecount value before trackcount!\n", 1},
        RunCase{"with the counts on the command line it is read",
                "{\"trackcount\":3,\"sequencecount\":1,\"s\":[{\"t\":[{},{},{}]}]}", {"1", "3"},
                one_track_result("", "{\"name\":\"\",\"trk\":[],\"weight\":[],\"active\":1},"
                                     "{\"name\":\"\",\"trk\":[],\"weight\":[],\"active\":1},"
                                     "{\"name\":\"\",\"trk\":[],\"weight\":[],\"active\":1}"),
                PROCESSING_TIME, 0},
        RunCase{"text without digits is 0", "{}", {"abc", "x"}, EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"white space, sign, digits, then anything", "{}", {" \t+1xyz"}, "",
                "Error: the document has fewer sequences (0) than sequencecount (1)\n", 1},
        RunCase{"the low 32 bits of a long number", "{}", {"4294967297"}, "",
                "Error: the document has fewer sequences (0) than sequencecount (1)\n", 1},
        RunCase{"a negative count sizes no pool", "{\"trackcount\":1}", {"  -3"}, "",
                allocation_error(-6, sizeof(Track), "track memory"), 1},
        RunCase{"two counts: the second is trackcount", "{\"sequencecount\":1,\"s\":[{}]}", {"1", "2"},
                "", "Error: sequence 0 has fewer tracks (0) than trackcount (2)\n", 1},
        RunCase{"three or more: only the first is used", "{\"sequencecount\":1,\"s\":[{}]}",
                {"1", "2", "3"},
                DEFAULT_SETTINGS + ",\"sequencelist\":[{\"identifier\":\"\",\"tracks\":[],"
                                   "\"order\":-1,\"ss1\":-1,\"ss2\":-1,\"cutstart\":0,\"cutend\":0,"
                                   "\"treesize\":1,\"distance\":0.000000,\"mirrored\":0,\"shift\":0,"
                                   "\"alignmentshift\":0}]}",
                PROCESSING_TIME, 0}));

// The tool run by a shell that sets up its standard streams.
ToolResult run_in_shell(const std::string& input, const std::string& script) {
    // The word after the script becomes $0, so exec "$0" replaces the shell with the tool, and the
    // status seen is the tool's own.
    return run_tool(input, {.args = {"-c", script, ALIGNCLUSTER_BINARY}, .env = {}, .binary = "/bin/sh"});
}

TEST(ProgramRunStreams, AFailedReadOfStandardInputSaysWhy) {
    // Opening a directory for reading succeeds and the read itself fails, which is the error
    // wanted here. The redirection replaces the empty input.
    const ToolResult result = run_in_shell("", "exec \"$0\" < /");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Error reading standard input: Is a directory\n");
    EXPECT_EQ(result.status, 1);
}

TEST(ProgramRunStreams, AClosedStandardOutputIsAWriteError) {
    // With descriptor 1 closed, the document is still processed and the failure shows at the
    // write, after the processing time line.
    const ToolResult result = run_in_shell("{}", "exec \"$0\" >&-");
    EXPECT_EQ(masked_stderr(result.err),
              PROCESSING_TIME + "Error writing standard output: Bad file descriptor\n");
    EXPECT_EQ(result.status, 1);
}

TEST(ProgramRunStreams, APipeWithoutReaderIsAWriteErrorNotASignal) {
    // Standard output is a pipe whose reading end is closed before the tool starts.
    int out_pipe[2];
    // An assertion that stops the test, since the descriptors are used below.
    ASSERT_EQ(pipe(out_pipe), 0);
    close(out_pipe[0]);
    // If the writing end is 7, the script is exec "$0" >&7 7>&-. Redirections work from left to
    // right, so 7 is copied to standard output before it is closed.
    const std::string script =
        "exec \"$0\" >&" + std::to_string(out_pipe[1]) + " " + std::to_string(out_pipe[1]) + ">&-";
    const ToolResult result = run_in_shell("{}", script);
    // Kept open until here because the shell inherits it.
    close(out_pipe[1]);
    // The message proves that the write returned an error; a process ended by SIGPIPE could not
    // have written it.
    EXPECT_EQ(masked_stderr(result.err), PROCESSING_TIME + "Error writing standard output: Broken pipe\n");
    EXPECT_EQ(result.status, 1);
}

TEST(ProgramRunStreams, TheExampleDocumentIsRead) {
    const ToolResult result = run_tool(read_file(PROJECT_ROOT "/examples/profiles.json"));
    EXPECT_EQ(result.status, 0) << result.err;
    // The 15 bytes are {"mergeStyle":1 and must stand at index 0.
    EXPECT_EQ(result.out.rfind(DEFAULT_SETTINGS.substr(0, 15), 0), 0u);
}

}  // namespace

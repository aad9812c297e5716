// --quiet and the notice for a terminal on standard input, end to end: the result
// document and the exit status never change, only the informational lines do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_tool.h"

namespace {

// Adjacent string literals are joined at compile time, so PROJECT_ROOT has to expand to a literal;
// the closing slash lets a test append a bare file name.
const std::string DATA = PROJECT_ROOT "/tests/e2e_bad_input/data/";
const std::string NOTICE =
    "aligncluster: reading the input document from standard input (Ctrl-D ends it; see --help)\n";

// The whole of standard error is compared, so a single informational line left in the quiet run
// fails the test, and so does a missing warning.
TEST(Quiet, LeavesTheResultAndKeepsOnlyWarnings) {
    const std::string input = read_file(DATA + "merge_range_beyond_1024.json");
    const ToolResult quiet = run_tool(input, {.args = {"--quiet"}});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, read_file(DATA + "merge_range_beyond_1024.out"));
    EXPECT_EQ(quiet.err,
              "Warning: merged track length (1026), exceeds MAX_TRACK_LENGTH (1024)\n"
              "Warning: track has been truncated to MAX_TRACK_LENGTH (1024)\n");
}

// The loud run is the reference for the output, and its "Progress: " line proves that there was
// something for --quiet to suppress.
TEST(Quiet, TheExampleGivesTheSameBytesWithNothingOnStandardError) {
    const std::string input = read_file(PROJECT_ROOT "/examples/profiles.json");
    const ToolResult loud = run_tool(input);
    const ToolResult quiet = run_tool(input, {.args = {"--quiet"}});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, loud.out);
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(loud.err.find("Progress: "), std::string::npos);
}

struct QuietCase {
    std::vector<std::string> args;
    std::string input;
    std::string err;
    int status;
};

// --quiet, wherever it stands, leaves the counts their meaning; errors are still
// written, and the other options still work beside it.
TEST(Quiet, TheArgumentsAfterItKeepTheirMeaning) {
    // One sequence without tracks: a track count of 2 must fail on sequence 0, which shows that
    // the count was understood.
    const std::string one_sequence = "{\"sequencecount\":1,\"s\":[{}]}";
    // 4294967297 is 2^32 + 1, and the expected message reports it as 1, the value left in the low
    // 32 bits. An empty err demands a silent run.
    for (const QuietCase& c : std::vector<QuietCase>{
             {{"--quiet", "1", "2"}, one_sequence, "Error: sequence 0 has fewer tracks (0) than trackcount (2)\n", 1},
             {{"--quiet", "1", "2", "3"}, one_sequence, "", 0},
             {{"--quiet", "4294967297"}, "{}", "Error: the document has fewer sequences (0) than sequencecount (1)\n", 1},
             {{"--quiet"}, "{\"scoreStyle\":7,\"sequencecount\":2,\"trackcount\":1,\"s\":[{\"t\":[{\"trk\":[1],\"weight\":[1]}]},"
                           "{\"t\":[{\"trk\":[1],\"weight\":[1]}]}]}",
              "Error: No more scores!\n", 1},
             {{"--quiet", "--quiet"}, "{}", "", 0},
             {{"1", "--quiet", "2"}, one_sequence, "Error: sequence 0 has fewer tracks (0) than trackcount (2)\n", 1},
         }) {
        const ToolResult r = run_tool(c.input, {.args = c.args});
        EXPECT_EQ(r.err, c.err) << c.args.size();
        EXPECT_EQ(r.status, c.status) << c.args.size();
    }
    const ToolResult help = run_tool("", {.args = {"--quiet", "--help"}});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: aligncluster [--quiet]", 0), 0u);
    // The option also takes effect when it follows a count.
    const ToolResult later = run_tool("{}", {.args = {"0", "--quiet"}});
    EXPECT_EQ(later.err, "");
}

// A pseudo-terminal as standard input; the typed document is in its line buffer
// already, ended by the end-of-file character.
ToolResult run_on_terminal(const std::vector<std::string>& args) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The terminal side can be opened only after grantpt and unlockpt have succeeded on the
    // master.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pty");
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0) throw std::runtime_error("no pty");
    // The end-of-file character counts as end of input only at the start of a line, hence the
    // newline before it; straight after "{}" it would merely hand over the unfinished line.
    const std::string typed = "{}\n\x04";
    if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) {
        throw std::runtime_error("pty write");
    }
    // Both descriptors stay open until the child has ended, since closing the master would hang up
    // the terminal. The empty input is unused because stdin_fd is given.
    const ToolResult r = run_tool("", {.args = args, .stdin_fd = terminal});
    close(terminal);
    close(master);
    return r;
}

TEST(TerminalNotice, OneLineBeforeReadingThenTheUsualRun) {
    const ToolResult piped = run_tool("{}\n");  // input from a pipe gets no notice
    const ToolResult r = run_on_terminal({});
    EXPECT_EQ(r.status, 0);
    // The two runs take different times, so both are masked; the concatenation requires the notice
    // to come first and exactly once.
    EXPECT_EQ(mask_processing_time(r.err), NOTICE + mask_processing_time(piped.err));
    EXPECT_EQ(r.out, piped.out);
    EXPECT_EQ(piped.err.find("reading the input document"), std::string::npos);
    EXPECT_EQ(run_on_terminal({"--quiet"}).err, "");
}

}  // namespace

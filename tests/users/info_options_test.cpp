// --help, -h and --version of the tool, end to end; every other first argument stays a
// count.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/end_to_end.h"

namespace {

TEST(InfoOptions, HelpAndItsShortFormPrintTheUsageAndExitZero) {
    for (const char* flag : {"--help", "-h"}) {
        const ToolResult r = run_tool("", {.args = {flag}});
        EXPECT_EQ(r.status, 0) << flag;
        EXPECT_EQ(r.err, "") << flag;
        EXPECT_EQ(r.out.rfind("Usage: aligncluster [--quiet] [--exact-numbers] [-o FILE] [INPUT] [SEQUENCECOUNT [TRACKCOUNT]]\n", 0), 0u) << r.out;
        // The usage names every settings key with its default and the exit statuses.
        for (const char* piece : {"\"mergeStyle\"     [1]", "\"scoreStyle\"     [1]", "\"normalization\"  [3]",
                                  "\"weighting\"      [1]", "\"usemirroring\"   [0]", "\"cuts\"           [0.06666]",
                                  "\"minCommon\"      [0.2]", "Exit status:", "standard input", "standard output"}) {
            EXPECT_NE(r.out.find(piece), std::string::npos) << piece;
        }
    }
}

TEST(InfoOptions, HelpDoesNotReadStandardInput) {
    const ToolResult r = run_tool("{ this is not read", {.args = {"--help"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST(InfoOptions, VersionPrintsTheProjectVersion) {
    const ToolResult r = run_tool("", {.args = {"--version"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "aligncluster 1.0.0\n");
    EXPECT_EQ(r.err, "");
}

// The usage and the version count as written only when standard output took them: a
// full device and a pipe whose reader has gone are write errors, not success or a signal.
TEST(InfoOptions, AnOutputThatTakesNothingIsAnError) {
    struct Sink {
        const char* name;
        int error;
    };
    for (const Sink sink : {Sink{"/dev/full", ENOSPC}, Sink{"a pipe without reader", EPIPE}}) {
        for (const char* flag : {"--help", "--version"}) {
            int fd = -1;
            if (sink.error == ENOSPC) {
                fd = open("/dev/full", O_WRONLY);
            } else {
                int ends[2];
                ASSERT_EQ(pipe(ends), 0);
                close(ends[0]);
                fd = ends[1];
            }
            ASSERT_GE(fd, 0);
            const ToolResult r = run_tool("", {.args = {flag}, .stdout_fd = fd});
            close(fd);
            EXPECT_EQ(r.status, 1) << flag << " into " << sink.name;
            EXPECT_EQ(r.err, std::string("Error writing standard output: ") + std::strerror(sink.error) + "\n")
                << flag << " into " << sink.name;
        }
    }
}

}  // namespace

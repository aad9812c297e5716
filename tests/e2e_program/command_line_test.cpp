// The command line end to end: options anywhere, the input document named as a file,
// the result written to a file that replaces an old one only after a whole run, and
// every argument that is neither a count, an option nor the one input file refused
// with a message and the usage line, exit status 1 and nothing written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/end_to_end.h"

namespace {

namespace fs = std::filesystem;

const std::string USAGE_LINE = "Usage: aligncluster [--quiet] [--exact-numbers] [-o FILE] [INPUT] [SEQUENCECOUNT [TRACKCOUNT]]\n";
const std::string TWO_SEQUENCES =
    "{\"sequencecount\":2,\"trackcount\":1,\"l\":[{\"tracks\":[{\"trk\":[1,2,3]}]},"
    "{\"tracks\":[{\"trk\":[2,3,4]}]}],\"n\":null}";
const std::string OLD = "the file as it was\n";

// A directory of its own for each test, removed at its end.
struct Scratch {
    fs::path dir;
    Scratch() {
        char pattern[] = "/tmp/aligncluster-cli-XXXXXX";
        dir = mkdtemp(pattern);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string put(const std::string& name, const std::string& content) const {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

struct RefusedCase {
    std::vector<std::string> args;
    std::string err;
};

TEST(CommandLine, RefusedArgumentsEndTheRunBeforeReading) {
    for (const RefusedCase& c : std::vector<RefusedCase>{
             {{"-x"}, "Error: unknown option '-x'\n"},
             {{"--helpme"}, "Error: unknown option '--helpme'\n"},
             {{"-H"}, "Error: unknown option '-H'\n"},
             {{"--Version"}, "Error: unknown option '--Version'\n"},
             {{"-5x"}, "Error: unknown option '-5x'\n"},
             {{"--output=r.json"}, "Error: unknown option '--output=r.json'\n"},
             {{"3", "in.json", "-q"}, "Error: unknown option '-q'\n"},
             {{"-o"}, "Error: no file name after '-o'\n"},
             {{"2", "--output"}, "Error: no file name after '--output'\n"},
             {{"-o", "a", "--output", "b"}, "Error: a second output file 'b'\n"},
             {{"a.json", "b.json"}, "Error: a second input document 'b.json'\n"},
             {{"a.json", "--", "-b.json"}, "Error: a second input document '-b.json'\n"},
             // An option error wins over --help, wherever it stands.
             {{"--help", "-x"}, "Error: unknown option '-x'\n"},
         }) {
        const ToolResult r = run_tool("{}", {.args = c.args});
        EXPECT_EQ(r.err, c.err + USAGE_LINE) << c.args[0];
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
    }
}

TEST(CommandLine, AnInputThatCannotBeOpenedIsAnError) {
    for (const RefusedCase& c : std::vector<RefusedCase>{
             {{"missing.json"}, "Error: cannot open missing.json: No such file or directory\n"},
             // Text that is no whole number was once read as the count 0 or 10.
             {{"help"}, "Error: cannot open help: No such file or directory\n"},
             {{"10x"}, "Error: cannot open 10x: No such file or directory\n"},
             {{"0x10"}, "Error: cannot open 0x10: No such file or directory\n"},
             {{"--", "-x"}, "Error: cannot open -x: No such file or directory\n"},
             {{"/"}, std::string("Error: cannot open /: ") + std::strerror(EISDIR) + "\n"},
             // Longer than any fixed line of a message: written whole, ending its line.
             {{"/" + std::string(3000, 'a')},
              "Error: cannot open /" + std::string(3000, 'a') + ": " + std::strerror(ENAMETOOLONG) + "\n"},
         }) {
        const ToolResult r = run_tool("{}", {.args = c.args});
        EXPECT_EQ(r.err, c.err) << c.args.back();
        EXPECT_EQ(r.status, 1) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
    }
}

// The input named as a file, before or after the counts and options, or "-" for
// standard input: the same bytes on every stream as the run on standard input.
TEST(CommandLine, TheInputDocumentFromAFile) {
    const Scratch scratch;
    const std::string path = scratch.put("in.json", TWO_SEQUENCES);
    const ToolResult piped = run_tool(TWO_SEQUENCES);
    ASSERT_EQ(piped.status, 0);
    const ToolResult quiet = run_tool(TWO_SEQUENCES, {.args = {"--quiet"}});
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {path}, {"7", path}, {path, "7"}, {"--", path}, {"-"}}) {
        const ToolResult r = run_tool(args[0] == "-" ? TWO_SEQUENCES : "not read", {.args = args});
        EXPECT_EQ(r.out, piped.out) << args[0];
        EXPECT_EQ(mask_processing_time(r.err), mask_processing_time(piped.err)) << args[0];
        EXPECT_EQ(r.status, 0) << args[0];
    }
    const ToolResult later_quiet = run_tool("", {.args = {path, "--quiet"}});
    EXPECT_EQ(later_quiet.out, quiet.out);
    EXPECT_EQ(later_quiet.err, "");
}

// Numbers, a negative one too, are counts as before; only the first of three is used.
TEST(CommandLine, NumbersRemainCounts) {
    const std::string trackcount_first =
        "{\"trackcount\":1,\"sequencecount\":1,\"l\":[{\"tracks\":[{\"trk\":[1]}]}]}";
    const ToolResult refused = run_tool(trackcount_first);
    EXPECT_EQ(refused.err, "Error: Need sequencecount value before trackcount!\n");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"1", "1"}, {"+3", "--quiet"}, {" 2"}}) {
        EXPECT_EQ(run_tool(trackcount_first, {.args = args}).status, 0) << args[0];
    }
    EXPECT_EQ(run_tool("{}", {.args = {"-5"}}).err.rfind("Sequences: -5\nTracks: -1\n", 0), 0u);
    EXPECT_EQ(run_tool("{}", {.args = {"-5", "4"}}).err.rfind("Sequences: -5\nTracks: 4\n", 0), 0u);
    EXPECT_EQ(run_tool("{}", {.args = {"-5", "4", "3"}}).err.rfind("Sequences: -5\nTracks: -1\n", 0), 0u);
}

TEST(CommandLine, HelpAndVersionAnywhere) {
    const ToolResult help = run_tool("not read", {.args = {"0", "--quiet", "-h"}});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(USAGE_LINE, 0), 0u);
    const ToolResult version = run_tool("not read", {.args = {"in.json", "--version"}});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("aligncluster ", 0), 0u);
}

// The result file holds exactly what standard output would (the "null" lines first),
// standard output stays empty, and standard error is that of the usual run.
TEST(ResultFile, HoldsTheWholeOutputAndReplacesAnOldFile) {
    const Scratch scratch;
    const ToolResult piped = run_tool(TWO_SEQUENCES);
    for (const char* option : {"-o", "--output"}) {
        const std::string target = scratch.put("r.json", OLD);
        const ToolResult r = run_tool(TWO_SEQUENCES, {.args = {option, target}});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out, "") << option;
        EXPECT_EQ(mask_processing_time(r.err), mask_processing_time(piped.err)) << option;
        EXPECT_EQ(read_file(target), piped.out) << option;
        EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.json"}) << option;
    }
    const ToolResult dash = run_tool(TWO_SEQUENCES, {.args = {"-o", "-"}});
    EXPECT_EQ(dash.out, piped.out);
}

struct FailedRunCase {
    const char* what;
    std::string input;
    std::string err;
};

// A run that fails, while reading or after the clustering, leaves the old file byte for
// byte and no temporary beside it.
TEST(ResultFile, AFailedRunLeavesTheOldFile) {
    const Scratch scratch;
    const std::string no_scores =
        "{\"scoreStyle\":7,\"sequencecount\":2,\"trackcount\":1,\"s\":[{\"t\":[{\"trk\":[1],\"weight\":[1]}]},"
        "{\"t\":[{\"trk\":[1],\"weight\":[1]}]}]}";
    for (const FailedRunCase& c : std::vector<FailedRunCase>{
             {"syntax error", "{\"a\":null,x", "JSON_parser_char: syntax error, byte 10\n"},
             {"incomplete", "{\"a\":[null", END_SYNTAX_ERROR},
             {"no more scores", no_scores, "Error: No more scores!\n"},
         }) {
        const std::string target = scratch.put("r.json", OLD);
        const ToolResult r = run_tool(c.input, {.args = {"--quiet", "-o", target}});
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(read_file(target), OLD) << c.what;
        EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.json"}) << c.what;
    }
    const ToolResult missing = run_tool("{}", {.args = {"-o", (scratch.dir / "none" / "r.json").string()}});
    EXPECT_EQ(missing.err, "Error: cannot create " + (scratch.dir / "none" / "r.json").string() +
                               ": No such file or directory\n");
    EXPECT_EQ(missing.status, 1);
}

// A write that fails (here past a limit on the file size) is reported with the file's
// name; the old file stays.
TEST(ResultFile, AFailedWriteLeavesTheOldFile) {
    const Scratch scratch;
    const std::string target = scratch.put("r.json", OLD);
    const ToolResult r = run_tool(TWO_SEQUENCES, {.args = {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"",
                                                           ALIGNCLUSTER_BINARY, "--quiet", "-o", target},
                                                  .env = {}, .binary = "/bin/sh"});
    // One 512-byte block: the document of two short sequences is longer.
    EXPECT_EQ(r.err, "Error writing " + target + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(target), OLD);
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.json"});

    const ToolResult full = run_tool(TWO_SEQUENCES, {.args = {"--quiet", "-o", "/dev/full"}});
    EXPECT_EQ(full.err, std::string("Error writing /dev/full: ") + std::strerror(ENOSPC) + "\n");
    EXPECT_EQ(full.status, 1);
}

// A run ended by SIGTERM while it reads leaves the old file and no temporary.
TEST(ResultFile, ATerminatedRunLeavesTheOldFile) {
    const Scratch scratch;
    const std::string target = scratch.put("r.json", OLD);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        close(input[0]);
        close(input[1]);
        execl(ALIGNCLUSTER_BINARY, ALIGNCLUSTER_BINARY, "--quiet", "-o", target.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    // The temporary appears beside the target once the run has started.
    for (int wait = 0; scratch.names().size() < 2 && wait < 1000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(scratch.names().size(), 2u);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(read_file(target), OLD);
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.json"});
}

}  // namespace

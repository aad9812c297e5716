// Standard output that cannot take the result document (a full device, a pipe nobody
// reads) and standard input that cannot be read: the system's reason on standard
// error and exit status 1. Success is reported only when every byte was written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/end_to_end.h"

namespace {

const std::string TWO_SEQUENCES =
    "{\"sequencecount\":2,\"trackcount\":1,\"l\":[{\"tracks\":[{\"trk\":[1,2,3]}]},"
    "{\"tracks\":[{\"trk\":[2,3,4]}]}]}";

std::string write_error(int error) {
    return std::string("Error writing standard output: ") + std::strerror(error) + "\n";
}

// A run of the document with standard output on `stdout_fd`.
ToolResult run_writing_to(int stdout_fd, const StreamedInput& input) {
    ToolOptions options;
    options.stdout_fd = stdout_fd;
    return run_tool_streamed(input, options);
}

TEST(WriteErrors, FullDeviceEndsTheRunAfterTheClustering) {
    const ToolResult normal = run_tool(TWO_SEQUENCES);
    ASSERT_EQ(normal.status, 0);
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const ToolResult result = run_writing_to(full, StreamedInput{.head = TWO_SEQUENCES});
    close(full);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(mask_processing_time(result.err), mask_processing_time(normal.err) + write_error(ENOSPC));
}

TEST(WriteErrors, PipeWithoutReaderEndsTheRun) {
    const ToolResult normal = run_tool(TWO_SEQUENCES);
    int unread[2];
    ASSERT_EQ(pipe(unread), 0);
    close(unread[0]);
    const ToolResult result = run_writing_to(unread[1], StreamedInput{.head = TWO_SEQUENCES});
    close(unread[1]);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(mask_processing_time(result.err), mask_processing_time(normal.err) + write_error(EPIPE));
}

TEST(WriteErrors, ClosedStandardOutputEndsTheRun) {
    // A shell starts the tool with standard output closed.
    const ToolResult result =
        run_tool("{}", {.args = {"-c", "exec \"$0\" >&-", ALIGNCLUSTER_BINARY}, .env = {}, .binary = "/bin/sh"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(mask_processing_time(result.err), no_cluster_log(-1, -1, 0) + write_error(EBADF));
}

// The reader's "null" lines fill the output buffer while the document is still being
// read: the first write that fails ends the reading.
TEST(WriteErrors, NullLinesThatCannotBeWrittenEndTheReading) {
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const ToolResult result = run_writing_to(full, StreamedInput{"{\"a\":[null", ",null", 400000, "]}"});
    close(full);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, write_error(ENOSPC));
}

TEST(ReadErrors, DirectoryAsStandardInput) {
    const int directory = open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    ToolOptions options;
    options.stdin_fd = directory;
    const ToolResult result = run_tool("", options);
    close(directory);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("Error reading standard input: ") + std::strerror(EISDIR) + "\n");
    EXPECT_EQ(result.out, "");
}

TEST(ReadErrors, ClosedStandardInput) {
    ToolOptions options;
    options.stdin_closed = true;
    const ToolResult result = run_tool("", options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, std::string("Error reading standard input: ") + std::strerror(EBADF) + "\n");
    EXPECT_EQ(result.out, "");
}

}  // namespace

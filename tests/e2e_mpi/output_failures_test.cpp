// Standard output that cannot take what the job writes, under the launcher at 1, 2 and
// 4 processes: a full device, an output closed at the start and a pipe nobody reads,
// meeting the result document or the "null" lines written while the document is still
// being read (the other processes then wait for the next block of input). The job ends
// with the single-process tool's message, once, and exit status 1; no process is left
// waiting, each run being bounded in time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "e2e_mpi/distributed_run.h"
#include "support/end_to_end.h"

namespace {

enum class Destination { FullDevice, ClosedOutput, UnreadPipe };

struct Failure {
    const char* name;
    Destination destination;
    int error;
};

const Failure FAILURES[] = {
    {"full device", Destination::FullDevice, ENOSPC},
    {"closed output", Destination::ClosedOutput, EBADF},
    {"pipe without reader", Destination::UnreadPipe, EPIPE},
};

// A run of `options` with standard output at the destination.
ToolResult run_with_output_at(Destination destination, const StreamedInput& input, ToolOptions options) {
    if (destination == Destination::ClosedOutput) {
        // A shell starts the command with standard output closed.
        options.args.insert(options.args.begin(), {"-c", "exec \"$0\" \"$@\" >&-", options.binary});
        options.binary = "/bin/sh";
        return run_tool_streamed(input, options);
    }
    int descriptors[2] = {-1, -1};
    if (destination == Destination::FullDevice) {
        descriptors[1] = open("/dev/full", O_WRONLY);
    } else if (pipe(descriptors) == 0) {
        close(descriptors[0]);
    }
    if (descriptors[1] < 0) throw std::runtime_error("no output to fail on");
    options.stdout_fd = descriptors[1];
    const ToolResult result = run_tool_streamed(input, options);
    close(descriptors[1]);
    return result;
}

ToolOptions single_process_options() {
    ToolOptions options;
    options.env = {{"OMP_NUM_THREADS", "1"}, {"OMP_WAIT_POLICY", "passive"}};
    return options;
}

void expect_failures_as_one_process(const StreamedInput& input, const std::vector<int>& process_counts) {
    for (const Failure& failure : FAILURES) {
        SCOPED_TRACE(failure.name);
        const ToolResult single = run_with_output_at(failure.destination, input, single_process_options());
        ASSERT_EQ(single.status, 1);
        ASSERT_NE(single.err.find(std::string("Error writing standard output: ") + std::strerror(failure.error) +
                                  "\n"),
                  std::string::npos);
        for (int ranks : process_counts) {
            SCOPED_TRACE(testing::Message() << ranks << " processes");
            const ToolResult distributed =
                run_with_output_at(failure.destination, input, distributed_options(ranks, "", 1, {}, 60));
            ASSERT_NE(distributed.status, TIMED_OUT) << "the job was left waiting";
            expect_same_run(single, distributed);
        }
    }
}

TEST(OutputFailures, ResultDocumentThatCannotBeWritten) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    expect_failures_as_one_process(StreamedInput{
        .head = make_document(one_track_sequences({{1, 2, 3}, {2, 3, 4, 5}, {9, 1, 4}, {3, 3, 1, 2}}))},
                                   {1, 2, 4});
}

TEST(OutputFailures, NullLinesThatCannotBeWrittenWhileReading) {
    if (!BUILT) GTEST_SKIP() << "built without MPI";
    // Beyond the 1 MiB of the output buffer: the first write fails while the other
    // processes wait for input (so one process alone adds nothing here).
    expect_failures_as_one_process(StreamedInput{"{\"a\":[null", ",null", 400000, "]}"}, {2, 4});
}

}  // namespace

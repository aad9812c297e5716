// Runs aligncluster-mpi under the launcher for the end-to-end tests, each run bounded in
// time so that a job left waiting fails its test instead of stalling the suite.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/run_tool.h"

#ifdef ALIGNCLUSTER_MPI_BINARY
constexpr bool BUILT = true;
#else
constexpr bool BUILT = false;
#define ALIGNCLUSTER_MPI_BINARY ""
#define ALIGNCLUSTER_MPIEXEC ""
#endif

// The exit status of a run that the time bound ended.
constexpr int TIMED_OUT = 124;

// A session directory of the launcher's own for this test program, removed at its end:
// launchers started at the same moment by other tests otherwise race to create the
// shared one.
struct SessionDirectory {
    std::string path;
    SessionDirectory() {
        char pattern[] = "/tmp/aligncluster-mpi-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~SessionDirectory() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& session_directory() {
    static const SessionDirectory directory;
    static const std::string fallback = "/tmp";
    return directory.path.empty() ? fallback : directory.path;
}

// The launch of `ranks` processes of `threads` threads, ended (status TIMED_OUT) after
// `seconds`. wrapper: a shell command that execs "$0", the tool, in each process; empty
// for none. tool_args: the tool's own arguments.
inline ToolOptions distributed_options(int ranks, const std::string& wrapper = "", int threads = 1,
                                       const std::vector<std::string>& tool_args = {}, int seconds = 300) {
    ToolOptions options;
    options.binary = "/usr/bin/timeout";
    options.args = {"--kill-after=10", std::to_string(seconds), ALIGNCLUSTER_MPIEXEC};
    // Quiet: the launcher's own notices would stand among the tool's messages. Shared
    // memory without the kernel's cross-process copy, which containers often forbid.
    // Nothing about waiting: the processes wait without spinning by themselves, also
    // when four share two cores.
    options.args.insert(options.args.end(),
                        {"-q", "--oversubscribe", "--allow-run-as-root", "--bind-to", "none", "--mca", "btl",
                         "self,vader", "--mca", "btl_vader_single_copy_mechanism", "none", "--mca",
                         "orte_tmpdir_base", session_directory(), "-np", std::to_string(ranks)});
    if (!wrapper.empty()) options.args.insert(options.args.end(), {"/bin/sh", "-c", wrapper});
    options.args.push_back(ALIGNCLUSTER_MPI_BINARY);
    options.args.insert(options.args.end(), tool_args.begin(), tool_args.end());
    // Open MPI leaves its own allocations for the end of the process: the leak check of
    // a sanitized build would report them (the tool's own are checked in one process).
    options.env = {{"OMP_NUM_THREADS", std::to_string(threads)}, {"OMP_WAIT_POLICY", "passive"},
                   {"ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1"}};
    return options;
}

// Open MPI 4.1.4 (Debian 12) now and then crashes inside MPI_Finalize on a loaded
// machine, after the run has written its whole result: its progress thread runs an event
// callback of a plugin that the finalize has already unloaded (SIGSEGV at an unmapped
// address; the core dumps show the main thread joining that thread in
// opal_progress_thread_finalize). A launch that ends so is made once more, with a line
// in the test's output; a crash of the tool's own comes back the second time.
inline bool crashed_in_a_process(const ToolResult& r) {
    return (r.status == 128 + 11 || r.status == 128 + 6) &&
           r.err.find("*** Process received signal ***") != std::string::npos;
}

inline ToolResult run_distributed(const std::string& input, int ranks, const std::string& wrapper = "",
                                  int threads = 1, const std::vector<std::string>& tool_args = {}) {
    const ToolOptions options = distributed_options(ranks, wrapper, threads, tool_args);
    ToolResult result = run_tool(input, options);
    if (crashed_in_a_process(result)) {
        std::cerr << "a process of the job crashed (status " << result.status << "); launched once more\n";
        result = run_tool(input, options);
    }
    return result;
}

// The one reset of everything the tool keeps between runs in one process: every piece
// registers itself, and after a run has changed each of them the reset gives back the
// state a fresh process starts with.
#include "core/run_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "cluster/compute.h"
#include "compare/instruction_set.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
#include "core/stdout_buffer.h"
#include "input/reader_state.h"
#include "merge/deferred_placement.h"

namespace {

// These three only need to be non-null and harmless: the test installs them as sinks and hooks,
// then checks that the reset has removed them.
void ignore_bytes(const char*, size_t) {}
void leave() { throw 1; }
void forget_failure() {}

// rfind with start 0 can match only at the beginning, so this is a prefix test: "core/state"
// accepts a registered name that goes on after it, but not one that merely contains it.
bool registered(const std::string& prefix) {
    const std::vector<std::string> names = run_state_names();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return name.rfind(prefix, 0) == 0; });
}

TEST(RunState, EveryFileHoldingStateRegistersIt) {
    // The list is kept by hand; a new file with state between runs needs an entry here as well as
    // its registration.
    for (const char* file : {"core/state", "core/notes", "core/fatal", "core/stdout_buffer", "core/file_replacement",
                             "core/run_stop", "input/reader_state",
                             "cluster/compute", "cluster/run_steps", "compare/instruction_set", "merge/alignment",
                             "merge/mirroring", "merge/deferred_placement",
                             "compare/fft_correlation", "compare/score_intervals", "compare/search_filter",
                             "compare/search_scan", "compare/shift_kernel_body"}) {
        EXPECT_TRUE(registered(file)) << file;
    }
}

TEST(RunState, TheResetGivesBackWhatAFreshProcessStartsWith) {
    // Taken before the set is replaced below. The last check compares addresses, so the reset must
    // bring back this very object.
    const InstructionSet* fresh_set = &search_instruction_set();
    usemirroring = 1;
    sequencecount = 5;
    sequence_mem = static_cast<Sequence*>(std::calloc(1, sizeof(Sequence)));
    slt[3] = 7;
    notes_wanted = false;
    fatal_exit_hook = leave;
    stderr_sink = ignore_bytes;
    // Installed before the write below, so bytes handed to the sink go nowhere.
    stdout_sink = ignore_bytes;
    stdout_failure_hook = forget_failure;
    stdout_buffer_redirect(42, "out.json");
    s_Level = 3;
    set_row_best_mode(RowBestMode::full_pass);
    set_search_instruction_set(plain_instruction_set());
    // Leaves output pending, so that the check for an empty buffer after the reset has something
    // to catch.
    stdout_write("pending", 7);
    const Sequence cluster{};
    defer_placement(cluster, 1);

    reset_run_state();

    EXPECT_EQ(usemirroring, 0);
    // -1 means that no count was given, which differs from a count of 0.
    EXPECT_EQ(sequencecount, -1);
    EXPECT_EQ(sequence_mem, nullptr);
    EXPECT_EQ(slt[3], 0);
    EXPECT_TRUE(notes_wanted);
    EXPECT_EQ(fatal_exit_hook, nullptr);
    EXPECT_EQ(stderr_sink, nullptr);
    EXPECT_EQ(stdout_sink, nullptr);
    EXPECT_EQ(stdout_buffer_detail::used, 0u);
    EXPECT_EQ(stdout_failure_hook, nullptr);
    EXPECT_EQ(stdout_buffer_detail::target_descriptor, STDOUT_FILENO);
    EXPECT_STREQ(stdout_buffer_detail::target_name, "standard output");
    EXPECT_EQ(s_Level, 0);
    EXPECT_EQ(row_best_mode(), RowBestMode::refresh);
    EXPECT_FALSE(placements_deferred());
    EXPECT_EQ(&search_instruction_set(), fresh_set);
}

}  // namespace

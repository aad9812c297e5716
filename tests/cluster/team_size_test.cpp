// The teams of the run's parallel steps, sized by their work: a run too small to keep a
// second thread busy must not start one (the runtime's threads would spin for longer
// than the run lasts), and large steps get the whole default team.
#include "cluster/team_size.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <omp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "cluster/compute.h"
#include "cluster/random_pools.h"
#include "core/notes.h"
#include "core/state.h"

namespace {

// The threads of this process.
int threads_of_process() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

TEST(TeamSize, ByWorkFromTheCallingThreadAloneToTheDefaultTeam) {
    omp_set_num_threads(6);
    EXPECT_EQ(threads_for_work(0.0), 1);
    EXPECT_EQ(threads_for_work(100000.0), 1);
    EXPECT_EQ(threads_for_work(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(threads_for_work(4 * 250000.0), 4);
    EXPECT_EQ(threads_for_work(1e12), 6);
    EXPECT_EQ(threads_for_work(std::numeric_limits<double>::infinity()), 6);
}

TEST(TeamSize, UpdateSharedFromAboutFortyMicrosecondsOfSearches) {
    trackcount = 1;
    usemirroring = 0;
    EXPECT_FALSE(update_worth_sharing(10, 8));
    EXPECT_TRUE(update_worth_sharing(1000, 64));
    usemirroring = 1;
    trackcount = 4;
    // (60 + 64) ns a track, 4 tracks, 2 sides: 40 searches fall just short.
    EXPECT_FALSE(update_worth_sharing(40, 16));
    EXPECT_TRUE(update_worth_sharing(41, 16));
    reset_state();
}

// Runs `run` and reports on standard error how many threads the process gained, then
// ends the process. Called in a death test's child started afresh (the "threadsafe"
// style runs this test alone in a new process), where no earlier test has started the
// runtime's threads: the runtime keeps a finished team's threads for the next one, so
// in a process where other tests ran, a team of reused threads would gain nothing.
template <typename Run>
[[noreturn]] void report_threads_started(Run run) {
    // A sanitizer may start a thread of its own beside the process's first: counted before.
    // A joined thread can still be listed while the kernel finishes its exit (on a busy
    // machine for a while), so the count waits until it is gone.
    pid_t joined = 0;
    std::thread([&joined] { joined = static_cast<pid_t>(syscall(SYS_gettid)); }).join();
    const std::string joined_task = "/proc/self/task/" + std::to_string(joined);
    for (int wait = 0; wait < 10000 && access(joined_task.c_str(), F_OK) == 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int before = threads_of_process();
    run();
    std::fprintf(stderr, "threads started: %d\n", threads_of_process() - before);
    std::fflush(stderr);
    std::_Exit(0);
}

void run_case(const RunCase& c, uint32_t seed) {
    fill_pools(c, seed);
    if (compute() == nullptr) {
        std::fprintf(stderr, "%s: no tree\n", c.name);
        std::_Exit(2);
    }
    reset_state();
}

TEST(TeamSize, SmallRunsStartNoThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(report_threads_started([] {
                    omp_set_num_threads(8);
                    run_case(RunCase{"TwoByThree", 2, 1, 3, 3, 0, 1, false}, 3);
                    run_case(RunCase{"TenByTwelveMirrored", 10, 2, 12, 12, 1, 3, false}, 3);
                }),
                testing::ExitedWithCode(0), "(^|\n)threads started: 0\n");
}

TEST(TeamSize, LargeRunsUseTheTeam) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(report_threads_started([] {
                    omp_set_num_threads(3);
                    run_case(RunCase{"HundredByTwoHundred", 100, 1, 200, 200, 0, 1, false}, 5);
                }),
                testing::ExitedWithCode(0), "(^|\n)threads started: 2\n");
}

}  // namespace

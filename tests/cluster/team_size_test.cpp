// The teams of the run's parallel steps, sized by their work: a run too small to keep a
// second thread busy must not start one (the runtime's threads would spin for longer
// than the run lasts), and large steps get the whole default team.
#include "cluster/team_size.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <limits>

#include "cluster/compute.h"
#include "cluster/random_pools.h"
#include "core/notes.h"
#include "core/state.h"

namespace {

// The threads of this process; each test runs in a process of its own.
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

TEST(TeamSize, SmallRunsStartNoThread) {
    omp_set_num_threads(8);
    const int before = threads_of_process();
    for (const RunCase& c : {RunCase{"TwoByThree", 2, 1, 3, 3, 0, 1, false},
                             RunCase{"TenByTwelveMirrored", 10, 2, 12, 12, 1, 3, false}}) {
        fill_pools(c, 3);
        ASSERT_NE(compute(), nullptr) << c.name;
        EXPECT_EQ(threads_of_process(), before) << c.name;
        reset_state();
    }
    notes_wanted = true;
}

TEST(TeamSize, LargeRunsUseTheTeam) {
    omp_set_num_threads(3);
    const int before = threads_of_process();
    fill_pools(RunCase{"HundredByTwoHundred", 100, 1, 200, 200, 0, 1, false}, 5);
    ASSERT_NE(compute(), nullptr);
    EXPECT_EQ(threads_of_process(), before + 2);
    reset_state();
    notes_wanted = true;
}

}  // namespace

// The agglomerative clustering run.
#pragma once

#include "core/records.h"

// Runs the whole clustering on the pools filled by the reader. Returns the root
// cluster, or nullptr when fewer than two sequences were given.
Sequence* compute();

// How the merge loop finds the best row after each merge: by refreshing the cached row
// bests from the cells the merge changed (the default), or by the plain full pass over
// every row that the refresh is checked against. Both choose the same pair. Set it
// before compute() runs.
enum class RowBestMode { refresh, full_pass };
RowBestMode row_best_mode();
void set_row_best_mode(RowBestMode mode);

// When the merge loop shares a merge's update with the thread team: when the update's
// estimated work is worth waking the team (the default, the team itself sized by the
// run's work), or after every merge on the whole default team, so that tests run the
// shared path on small documents. The result is the same either way.
enum class UpdateSharing { by_cost, always };
void set_update_sharing(UpdateSharing sharing);

// The times of the last compute(): the all-pairs fill (wipe included) and the merge
// loop, each as wall-clock seconds and as the process's processor seconds (every
// thread's, user and system). For the benchmarks; the run prints none of them.
struct ComputePhases {
    double fill_wall = 0.0;
    double fill_cpu = 0.0;
    double merge_wall = 0.0;
    double merge_cpu = 0.0;
};
ComputePhases last_compute_phases();

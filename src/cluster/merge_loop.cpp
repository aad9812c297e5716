/*
 * Drives the n-1 merges, leaving the choice of pair and the row bests to the holder and the search
 * data to the store.
 */
#include "cluster/merge_loop.h"

#include "cluster/no_more_scores.h"
#include "cluster/run_steps.h"
#include "core/run_stop.h"

Sequence* run_merge_loop(int32_t n, RowHolder& holder, SearchTrackStore& store) {
    holder.select_all();
    Sequence* cluster = nullptr;
    for (int32_t k = 1; k <= n - 1; ++k) {
        leave_run_if_stop_requested();
        RowBest best{};
        if (!holder.choose(best)) end_with_no_more_scores();
        int32_t C = -1, E = -1;
        cluster = merge_chosen_pair(k, n, best, C, E);
        // Must precede the update, whose searches take the new cluster's views from
        // store.search_tracks().
        store.record_sequence(cluster->index);
        const MergedPair merged{k, C, E};
        holder.update(merged, store.search_tracks());
        if (k < n - 1) holder.refresh(merged);
    }
    return cluster;
}

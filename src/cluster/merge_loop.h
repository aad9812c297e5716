// The merge loop: n-1 merges of the pair that scores best, each in the same steps.
//
// What each cached row best guarantees. Between merges, entry r of the row bests equals
// bit for bit what bestscore_select_kernel gives for row r of the current matrix. So
// with best = the entry's score when it lies above the sentinel and the sentinel
// otherwise, and col = the entry's column:
//   - no cell of row r off the diagonal scores above best;
//   - no cell left of col scores equal to best when best lies above the sentinel;
//   - when best is the sentinel, col is 0 (no cell scores above the sentinel).
// The choice among the entries (ties to the lower row) then picks the pair that a scan
// of the whole matrix would pick, and every way of holding the rows merges the same
// pairs in the same order.
//
// The steps of merge k, in order:
//   1. choose: the best entry of the rows, strictly above the sentinel (none: "Error:
//      No more scores!");
//   2. merge: the cluster of the chosen pair (merge_chosen_pair), its search views;
//   3. book: slot C < E now holds the cluster, slot E is empty (merge_chosen_pair);
//   4. update: every cell of a pair with C or E rescored or emptied (the line update);
//   5. refresh: the row bests brought back to the guarantee above.
// Steps 2 and 3 are the same everywhere. Steps 1, 4 and 5 belong to whoever holds the
// rows and their bests: a RowHolder. The holders are one process with full passes (the
// plain loop of aligncluster-reference), one process with a team of threads and
// incremental refreshes (the tool), and a rank's block of rows (the MPI run, which
// chooses among the processes). A holder may fold the refresh of the rows it updates
// into its update.
#pragma once

#include <cstdint>

#include "cluster/score_matrix.h"
#include "cluster/search_track_store.h"
#include "core/records.h"

// The merge the update and the refresh follow: merge k of slots C < E.
struct MergedPair {
    int32_t k;
    int32_t C;
    int32_t E;
};

class RowHolder {
public:
    virtual ~RowHolder() = default;
    // Before the first merge: every row best from a scan of its row.
    virtual void select_all() = 0;
    // Step 1: false when no entry scores above the sentinel.
    virtual bool choose(RowBest& best) = 0;
    // Step 4, with the cluster's search views recorded in `pools`.
    virtual void update(const MergedPair& merged, const SearchPools& pools) = 0;
    // Step 5; not called after the last merge, whose row bests nobody reads.
    virtual void refresh(const MergedPair& merged) = 0;
};

// Runs the n-1 merges on the rows of `holder`; returns the root cluster. The stop
// request of an in-process run is honoured before each merge.
Sequence* run_merge_loop(int32_t n, RowHolder& holder, SearchTrackStore& store);

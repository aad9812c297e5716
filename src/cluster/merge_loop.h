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
// Why a refresh may look only at the cells a merge changed. Order the cells of a row by
// (score higher, column lower), NaN and scores not above the sentinel below every other
// and equal among themselves: the scan's entry is the first cell of that order (column 0
// when none lies above the sentinel), and the first of a set is the first of the firsts
// of any split of it, so changed cells can be absorbed one at a time, in any order, and
// the best of two parts of a row combined. Let U be the cells of row r that merge k
// rewrote or emptied (the pairs with C or E) and c the cell the entry points at:
//   - every cell outside U is unchanged, hence, by the guarantee, after c in the order
//     (lower, or equal to the right of col, or not above the sentinel like an entry
//     without a best);
//   - if c is outside U, or in U with a score no lower than before, c stays ahead of every
//     cell outside U, so the new entry is the first of c and U: the row's best changes
//     only if c was rewritten or emptied, or a cell of U comes before it;
//   - if c in U got worse (or NaN), the cells outside U must be scanned; only those of
//     the part of the row where c lies would need it, since every other part kept its
//     first cell, but that cell is not kept, so the scan takes the whole row.
// A row holds the pairs (x, j > x) of its slots x = r (columns right of the diagonal)
// and x = n-1-r (left of it). For a row that holds neither C nor E, U is at most its
// slots' cells {x, C} and {x, E}. The rows of C and E: the cells of C's pairs are all
// rewritten and are scanned; those of E's pairs all hold the sentinel, which needs no
// scan; the cells of the row's other slot are the part outside U, scanned only when c
// lay among C's or E's cells or the rule above asks it.
//
// The emptied slots' cells. A merge empties slot E for good, so every cell of a pair
// with E holds the sentinel from then on in the matrix of the plain holders, which write
// it (the score alone; shift and flag stay as the last search left them). The tool's
// holder writes nothing there: it keeps which slots are occupied (OccupiedSlots), and
// every scan, absorption and read of a cell of its rows takes a cell whose pair has an
// empty slot as the sentinel with its shift and flag as they stand, without looking at
// the score. Read that way its matrix is the plain holders' cell for cell, so the
// guarantee and the argument above hold for it unchanged. The cell an entry points at
// lies above the sentinel only when, read that way, its score does, so it is always a
// live pair's and the chosen pair is one of occupied slots. A row whose two slots are
// both empty holds nothing but such cells; it leaves the live rows and is never read
// again. The cell {x, C} that a row's update searched is absorbed from the search's
// result as the matrix stores it (stored_entry), the same bits a read would give.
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

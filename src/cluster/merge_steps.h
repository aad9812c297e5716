// The steps of the tool's row holder (TeamRows, process_rows.h) in the merge loop
// (merge_loop.h), over the live rows:
//   choose: choose_row_among (pair_choice.h) the live rows (serial);
//   update: update_rows, for any partition of the live rows among threads: the line
//      update of the rows' occupied slots (one best shift search each) fused with the
//      refresh of those rows' cached bests;
//   refresh: finish_update: the rows of C and E refreshed (refresh_merged_row: C's
//      cells scanned, the rest only where its best can have moved), and a row left
//      without an occupied slot leaves the live list (serial).
// The result is the same bit for bit as the line update over every slot followed by a
// full row-best pass.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "cluster/pair_choice.h"
#include "cluster/score_matrix.h"
#include "cluster/slot_rows.h"
#include "core/records.h"

// The rows of the packed matrix that still hold an occupied slot (row r holds the pairs
// (x, j > x) of its slots x = r and x = n-1-r), in increasing order. Every other row
// holds nothing but the sentinel and can never be chosen.
struct LiveRows {
    std::vector<int32_t> rows;
};

// All rows with a slot: 0 ... n/2 - 1, and n/2 for odd n.
LiveRows all_live_rows(int32_t n);

// What the chunks of one update find on their way, each chunk's part added as it ends
// (in any order): the best of C's cells in C's row, which are all searched again, and
// the choice among the rows the chunks refreshed (every live row but those of C and E).
// With deferred scans, also the rows that must be scanned whole, left out of the choice.
class UpdateFindings {
public:
    void reset() {
        cluster_cells_ = RowState{SENTINEL_SCORE, 0};
        choice_ = NO_ROW_CHOSEN;
        rows_to_scan_.clear();
    }
    void add(const RowState& cluster_cells, const RowChoice& choice, const int32_t* rows_to_scan = nullptr,
             int32_t scans = 0) {
        const std::lock_guard<std::mutex> hold(lock_);
        cluster_cells_ = better_state(cluster_cells_, cluster_cells);
        choice_ = better_choice(choice_, choice);
        if (scans > 0) rows_to_scan_.insert(rows_to_scan_.end(), rows_to_scan, rows_to_scan + scans);
    }
    const RowState& cluster_cells() const { return cluster_cells_; }
    const RowChoice& choice() const { return choice_; }
    const std::vector<int32_t>& rows_to_scan() const { return rows_to_scan_; }

private:
    std::mutex lock_;
    RowState cluster_cells_{SENTINEL_SCORE, 0};
    RowChoice choice_ = NO_ROW_CHOSEN;
    std::vector<int32_t> rows_to_scan_;
};

// What one merge's update reads and writes.
struct MergeUpdate {
    int32_t n;
    int32_t C;  // the kept slot, now holding the cluster
    int32_t E;  // the emptied slot
    ScoreMatrix* matrix;
    RowBest* rowBest;
    const OccupiedSlots* occupied;  // slot E already emptied
    UpdateFindings* findings;       // reset before the update
    SearchPools pools;
    SearchSettings settings;
    // Rows to be scanned whole are left to the findings (DeferredScans) instead.
    bool defer_scans;
};

// Step 3 for rows[begin ... end-1] of a live list: every occupied slot x != C of those
// rows gets a fresh search in the cell {x, C}, while the cell {x, E} is left as it is
// (it counts as the sentinel from now on); then every such row except the rows of C and
// E has its entry refreshed from the searches' results. Writes only cells of pairs of
// those rows' slots with C, and those rows' entries.
void update_rows(const MergeUpdate& update, const int32_t* rows, int32_t begin, int32_t end);

// The rows that update_rows left to be scanned whole (with defer_scans), split into
// pieces that any threads may scan (scan_pieces), then set from them
// (finish_deferred_scans). A scan of a long row costs as much as many rows' searches at
// short tracks; in pieces it does not hold the step's end on one thread.
// The rows of C and E are refreshed the same way: the halves that their refresh scans
// are pieces of the same step.
struct DeferredScans {
    std::vector<RowPiece> pieces;  // the deferred rows', then the merged rows' halves
    std::vector<RowState> states;  // of the pieces
    int32_t merged_rows[2];
    int32_t merged_count = 0;
    MergedRowPlan merged_plans[2];
};
void plan_deferred_scans(const MergeUpdate& update, int32_t piece_cells, DeferredScans& scans);
void scan_pieces(const MergeUpdate& update, DeferredScans& scans, int32_t begin, int32_t end);
// Sets the entries of the deferred rows and of the rows of C and E, and adds the choice
// among them to the findings.
void finish_deferred_scans(const MergeUpdate& update, const DeferredScans& scans);

// Step 4, after update_rows has covered every live row (and finish_deferred_scans the
// rows it deferred, and with rows_refreshed the rows of C and E too): the rows of C and E are
// refreshed (refresh_merged_row, C's cells from the findings), and the row of E leaves
// the list when it holds no occupied slot any more. Returns the choice among every live
// row, the findings' and the two refreshed here.
RowChoice finish_update(const MergeUpdate& update, LiveRows& live, bool rows_refreshed = false);

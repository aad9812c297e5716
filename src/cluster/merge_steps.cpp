#include "cluster/merge_steps.h"

#include <algorithm>

#include "cluster/pair_choice.h"
#include "cluster/slot_rows.h"
#include "core/state.h"

LiveRows all_live_rows(int32_t n) {
    LiveRows live;
    const int32_t rows = n / 2 + n % 2;
    live.rows.reserve(rows > 0 ? rows : 0);
    for (int32_t r = 0; r < rows; ++r) live.rows.push_back(r);
    return live;
}

namespace {

// The searches of one side of a chunk of rows (the cluster first or second), gathered to
// be made several at a time, with the cells their results go to.
struct SideSearches {
    SequencePair pairs[CELLS_PER_SEARCH_CALL];
    CellSlot cells[CELLS_PER_SEARCH_CALL];
    int32_t cols[CELLS_PER_SEARCH_CALL];
    ScoreEntry results[CELLS_PER_SEARCH_CALL];
    int32_t count = 0;

    // Records the search of the cell at `col` of its row, whose line is asked for at
    // once: the lines lie far from each other and arrive while the searches run. Returns
    // where its result will be.
    const ScoreEntry* add(SequencePair pair, CellSlot cell, int32_t col) {
        __builtin_prefetch(cell.line, 1);
        pairs[count] = pair;
        cells[count] = cell;
        cols[count] = col;
        return &results[count++];
    }
    // The best of the cells searched.
    RowState best() const {
        RowState state{SENTINEL_SCORE, 0};
        for (int32_t k = 0; k < count; ++k) state = better_state(state, cell_state(results[k].score, cols[k]));
        return state;
    }
    void search_and_write(const MergeUpdate& update) {
        if (count > 0) bestScores(update.pools, update.settings, pairs, count, results);
        for (int32_t k = 0; k < count; ++k) write_cell(cells[k], results[k]);
    }
};

}  // namespace

void update_rows(const MergeUpdate& update, const int32_t* rows, int32_t begin, int32_t end) {
    const int32_t n = update.n;
    const int32_t C = update.C;
    const OccupiedSlots& occupied = *update.occupied;
    // Rows planned at a time: their cells are prefetched, searched, then written. The
    // searches with the cluster first and those with it second are gathered apart, so
    // that the lanes of a vector mostly share the cluster's side. Two slots a row: each
    // side holds at most CELLS_PER_SEARCH_CALL searches.
    constexpr int32_t ROWS_PER_CALL = CELLS_PER_SEARCH_CALL / 2;
    SideSearches cluster_first;
    SideSearches cluster_second;
    FreshCells fresh[ROWS_PER_CALL];
    RowState cluster_cells{SENTINEL_SCORE, 0};  // C's cells in C's row: those with C first
    RowChoice choice = NO_ROW_CHOSEN;
    // Rows left to be scanned whole, handed to the findings when full and at the end.
    int32_t to_scan[ROWS_PER_CALL];
    int32_t scans = 0;
    for (int32_t from = begin; from < end; from += ROWS_PER_CALL) {
        const int32_t to = end - from < ROWS_PER_CALL ? end : from + ROWS_PER_CALL;
        cluster_first.count = 0;
        cluster_second.count = 0;
        for (int32_t i = from; i < to; ++i) {
            int32_t slots[2];
            slots_of_row(rows[i], n, slots);
            // Its entry is refreshed after the searches.
            __builtin_prefetch(&update.rowBest[rows[i]], 1);
            FreshCells& row_fresh = fresh[i - from] = FreshCells{{nullptr, nullptr}};
            for (int k = 0; k < 2; ++k) {
                const int32_t x = slots[k];
                // The cells of an emptied slot (E among them) count as the sentinel and are
                // not written; C's own pairs are written by the other slots' updates.
                if (!occupied.holds(x) || x == C) continue;
                const CellPosition cell = fold_pair(x, C, n);
                const CellSlot place = cell_slot(*update.matrix, cell_index(n, cell.row, cell.col));
                const ScoreEntry* result = x < C ? cluster_second.add({slt[x], slt[C]}, place, cell.col)
                                                 : cluster_first.add({slt[C], slt[x]}, place, cell.col);
                // {x, C} with x < C lies in x's row, this one.
                if (x < C) row_fresh.of_slot[k] = result;
            }
        }
        cluster_first.search_and_write(update);
        cluster_second.search_and_write(update);
        cluster_cells = better_state(cluster_cells, cluster_first.best());
        for (int32_t i = from; i < to; ++i) {
            if (row_holds_merged_slot(rows[i], n, C, update.E)) continue;
            if (!update.defer_scans) {
                absorb_fresh_cells(rows[i], n, C, update.E, fresh[i - from], *update.matrix, occupied, update.rowBest);
            } else if (!absorb_fresh_cells_unless_scan(rows[i], n, C, update.E, fresh[i - from], *update.matrix,
                                                       occupied, update.rowBest)) {
                if (scans == ROWS_PER_CALL) {
                    update.findings->add(RowState{SENTINEL_SCORE, 0}, NO_ROW_CHOSEN, to_scan, scans);
                    scans = 0;
                }
                to_scan[scans++] = rows[i];
                continue;
            }
            choice = better_choice(choice, row_choice(update.rowBest, rows[i]));
        }
    }
    update.findings->add(cluster_cells, choice, to_scan, scans);
}

namespace {

// The rows that the refresh step brings up to date after the merge: C's, and E's when it
// differs and still holds an occupied slot. Returns how many (1 or 2).
int32_t merged_rows_to_refresh(const MergeUpdate& update, int32_t rows[2]) {
    const int32_t n = update.n;
    rows[0] = row_of_slot(update.C, n);
    const int32_t rowE = row_of_slot(update.E, n);
    if (rowE == rows[0]) return 1;
    int32_t slots[2];
    slots_of_row(rowE, n, slots);
    if (!update.occupied->holds(slots[0]) && !update.occupied->holds(slots[1])) return 1;
    rows[1] = rowE;
    return 2;
}

// The cluster's cells as the update found them for C's row; E's row holds none of them.
const RowState* cluster_cells_of_row(const MergeUpdate& update, int32_t r) {
    return r == row_of_slot(update.C, update.n) ? &update.findings->cluster_cells() : nullptr;
}

}  // namespace

void plan_deferred_scans(const MergeUpdate& update, int32_t piece_cells, DeferredScans& scans) {
    scans.pieces.clear();
    for (const int32_t r : update.findings->rows_to_scan()) {
        add_live_row_pieces(r, update.n, *update.occupied, piece_cells, scans.pieces);
    }
    scans.merged_count = merged_rows_to_refresh(update, scans.merged_rows);
    for (int32_t m = 0; m < scans.merged_count; ++m) {
        const int32_t r = scans.merged_rows[m];
        MergedRowPlan& plan = scans.merged_plans[m];
        plan = plan_merged_row(r, update.n, update.C, update.E, *update.matrix, *update.occupied,
                               cluster_cells_of_row(update, r), update.rowBest);
        for (int k = 0; k < 2; ++k) {
            if (plan.scan[k]) add_half_pieces(r, update.n, k == 0, piece_cells, scans.pieces);
        }
    }
    scans.states.assign(scans.pieces.size(), RowState{SENTINEL_SCORE, 0});
}

void scan_pieces(const MergeUpdate& update, DeferredScans& scans, int32_t begin, int32_t end) {
    for (int32_t p = begin; p < end; ++p) {
        scans.states[p] = scanned_piece_state(*update.matrix, *update.occupied, scans.pieces[p]);
    }
}

void finish_deferred_scans(const MergeUpdate& update, const DeferredScans& scans) {
    RowChoice choice = NO_ROW_CHOSEN;
    size_t p = 0;
    // The pieces lie row by row, in the order of the rows to scan, then half by half of
    // the merged rows.
    for (const int32_t r : update.findings->rows_to_scan()) {
        RowState best{SENTINEL_SCORE, 0};
        for (; p < scans.pieces.size() && scans.pieces[p].row == r; ++p) best = better_state(best, scans.states[p]);
        set_live_row_best(r, *update.matrix, *update.occupied, best, update.rowBest);
        choice = better_choice(choice, row_choice(update.rowBest, r));
    }
    for (int32_t m = 0; m < scans.merged_count; ++m) {
        const int32_t r = scans.merged_rows[m];
        RowState scanned[2] = {{SENTINEL_SCORE, 0}, {SENTINEL_SCORE, 0}};
        for (int k = 0; k < 2; ++k) {
            if (!scans.merged_plans[m].scan[k]) continue;
            const bool left = k == 0;
            for (; p < scans.pieces.size() && scans.pieces[p].row == r && scans.pieces[p].left == left; ++p) {
                scanned[k] = better_state(scanned[k], scans.states[p]);
            }
        }
        finish_merged_row(r, *update.matrix, *update.occupied, scans.merged_plans[m], scanned, update.rowBest);
        choice = better_choice(choice, row_choice(update.rowBest, r));
    }
    update.findings->add(RowState{SENTINEL_SCORE, 0}, choice);
}

RowChoice finish_update(const MergeUpdate& update, LiveRows& live, bool rows_refreshed) {
    int32_t rows[2];
    const int32_t count = merged_rows_to_refresh(update, rows);
    RowChoice choice = update.findings->choice();
    if (!rows_refreshed) {
        for (int32_t m = 0; m < count; ++m) {
            refresh_merged_row(rows[m], update.n, update.C, update.E, *update.matrix, *update.occupied,
                               cluster_cells_of_row(update, rows[m]), update.rowBest);
            choice = better_choice(choice, row_choice(update.rowBest, rows[m]));
        }
    }
    // Row E leaves the live rows once both its slots are empty.
    const int32_t rowE = row_of_slot(update.E, update.n);
    if (count == 1 && rowE != rows[0]) {
        const auto place = std::lower_bound(live.rows.begin(), live.rows.end(), rowE);
        if (place != live.rows.end() && *place == rowE) live.rows.erase(place);
    }
    return choice;
}

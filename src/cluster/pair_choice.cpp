#include "cluster/pair_choice.h"

#include <initializer_list>

#include "cluster/slot_rows.h"
#include "cluster/team_size.h"

void select_all_rows(int32_t n, const ScoreMatrix& matrix, RowBest* rowBest) {
    select_rows(n, 0, score_matrix_rows(n), matrix, rowBest);
}

void select_rows(int32_t n, int32_t first_row, int32_t end_row, const ScoreMatrix& matrix,
                 RowBest* rowBest) {
    const int threads = threads_for_work(static_cast<double>(n) * (end_row - first_row) * SCAN_NANOSECONDS_PER_CELL);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int32_t r = first_row; r < end_row; ++r) {
        bestscore_select_kernel(r, n, matrix, rowBest);
    }
}

// The cache of row bests keeps the guarantee that merge_loop.h states (entry r is what
// bestscore_select_kernel gives for row r, with its best and col). A merge of C < E changes only the cells of pairs with C or E. Two rows hold most of
// them, the rows of the pairs (C, j > C) and (E, j > E); refresh_merged_row takes them. Every
// other row holds at most four, the pairs {x, C} and {x, E} of its own slots x < C or
// x < E, and each changed cell is absorbed on its own: a cell that beats best, or ties
// it left of col, becomes the best; the best cell itself, changed, stays the best when
// it did not get worse; only a best cell that got worse or became NaN makes the row be
// scanned again. A cell absorbed after a rescan that already saw its new value changes
// nothing, so the order in which a row's cells are absorbed does not matter.
RowState state_of_entry(const RowBest& entry) {
    if (entry.score > SENTINEL_SCORE) return {entry.score, entry.col};
    return {SENTINEL_SCORE, 0};
}

bool absorb_cell(RowState& state, int32_t col, float v) {
    if (col == state.col) {
        if (v >= state.best) {
            state.best = v;
            return true;
        }
        // Worse or NaN. A row that had nothing above the sentinel still has nothing.
        return state.best == SENTINEL_SCORE;
    }
    if (v > state.best || (v == state.best && state.best > SENTINEL_SCORE && col < state.col)) {
        state.best = v;
        state.col = col;
    }
    return true;
}

namespace {

// The best of the cells from ... to - 1 of row r, by a scan.
RowState scanned_state(const ScoreMatrix& matrix, int32_t r, int32_t from, int32_t to) {
    const int64_t row = cell_index(matrix.n, r, 0);
    const float best = greatest_cell_score(matrix, row + from, row + to, SENTINEL_SCORE);
    if (!(best > SENTINEL_SCORE)) return {SENTINEL_SCORE, 0};
    return {best, static_cast<int32_t>(first_cell_scoring(matrix, row + from, row + to, best) - row)};
}

// The best of two sets of cells of one row, each with its best: the higher score, ties
// to the lower column; nothing above the sentinel in either gives column 0.
RowState better_state(const RowState& a, const RowState& b) {
    if (a.best > b.best) return a;
    if (b.best > a.best) return b;
    if (a.best == SENTINEL_SCORE) return {SENTINEL_SCORE, 0};
    return a.col < b.col ? a : b;
}

// The cells of row r that hold the pairs (x, j > x) of slot x: columns x+1 ... n-1 for
// x = r, 0 ... r-1 for x = n-1-r.
struct SlotCells {
    int32_t slot;  // -1: cells of no pair, the sentinel for good
    int32_t from;
    int32_t to;
};

}  // namespace

bool row_holds_merged_slot(int32_t r, int32_t n, int32_t C, int32_t E) {
    return r == row_of_slot(C, n) || r == row_of_slot(E, n);
}

void absorb_changed_cells(int32_t r, int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                          RowBest* rowBest) {
    RowState state = state_of_entry(rowBest[r]);
    const int32_t entry_col = rowBest[r].col;
    bool entry_cell_written = false;
    int32_t slots[2];
    slots_of_row(r, n, slots);
    for (const int32_t x : slots) {
        for (const int32_t y : {C, E}) {
            // A pair {x, y} with x > y lies in y's row, scanned above.
            if (x < 0 || x >= y) continue;
            const CellPosition cell = fold_pair(x, y, n);
            entry_cell_written |= cell.col == entry_col;
            if (!absorb_cell(state, cell.col, cell_score(matrix, cell_index(n, cell.row, cell.col)))) {
                select_row_best(r, n, matrix, rowBest);
                return;
            }
        }
    }
    // An entry whose cell kept its place and was not written still holds that cell's
    // contents: reading it again would only cost a cache miss per array.
    if (entry_cell_written || state.col != entry_col) {
        rowBest[r] = row_best_of_cell(matrix, r, state.col);
    }
}

void refresh_merged_row(int32_t r, int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                        RowBest* rowBest) {
    int32_t slots[2];
    slots_of_row(r, n, slots);
    const SlotCells halves[2] = {{slots[0], r + 1, n}, {slots[1], 0, r}};
    const RowState cached = state_of_entry(rowBest[r]);
    RowState merged{SENTINEL_SCORE, 0};  // the best of the cells of C's and E's pairs
    RowState kept{SENTINEL_SCORE, 0};    // the best of the other cells
    for (const SlotCells& half : halves) {
        // E's pairs all hold the sentinel now; C's were all searched again.
        if (half.slot == C) merged = better_state(merged, scanned_state(matrix, r, half.from, half.to));
        if (half.slot == C || half.slot == E) continue;
        const bool holds_cached = cached.best > SENTINEL_SCORE && cached.col >= half.from && cached.col < half.to;
        if (half.slot < 0) continue;  // cells of no pair: nothing above the sentinel
        if (cached.best == SENTINEL_SCORE || holds_cached) {
            // Nothing above the cached best here but the cells of the pairs with C and E.
            RowState state = holds_cached ? cached : RowState{SENTINEL_SCORE, 0};
            bool absorbed = true;
            for (const int32_t y : {C, E}) {
                if (half.slot >= y || !absorbed) continue;  // {slot, y} lies in y's row
                const CellPosition cell = fold_pair(half.slot, y, n);
                absorbed = absorb_cell(state, cell.col, cell_score(matrix, cell_index(n, r, cell.col)));
            }
            kept = better_state(kept, absorbed ? state : scanned_state(matrix, r, half.from, half.to));
        } else {
            kept = better_state(kept, scanned_state(matrix, r, half.from, half.to));
        }
    }
    const RowState best = better_state(merged, kept);
    rowBest[r] = row_best_of_cell(matrix, r, best.col);
}

void refresh_row_best(int32_t r, int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                      RowBest* rowBest) {
    if (row_holds_merged_slot(r, n, C, E)) {
        refresh_merged_row(r, n, C, E, matrix, rowBest);
    } else {
        absorb_changed_cells(r, n, C, E, matrix, rowBest);
    }
}

void refresh_row_bests(int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                       RowBest* rowBest) {
    const int32_t rows = score_matrix_rows(n);
    // Most rows absorb a few cells; two are scanned.
    const int threads = threads_for_work((rows * 4.0 + 2.0 * n) * SCAN_NANOSECONDS_PER_CELL);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int32_t r = 0; r < rows; ++r) {
        refresh_row_best(r, n, C, E, matrix, rowBest);
    }
}

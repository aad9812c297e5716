#include "cluster/pair_choice.h"

#include <initializer_list>
#include <vector>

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

// The cells of row r that hold the pairs (x, j > x) of slot x: columns x+1 ... n-1 for
// x = r, 0 ... r-1 for x = n-1-r, with the bytes that say which of them are a live
// pair's (column j's byte of `live`).
struct SlotCells {
    int32_t slot;  // -1: cells of no pair, the sentinel for good
    int32_t from;
    int32_t to;
    const uint8_t* live;
};

// The columns of row r's left half (the pairs (j, n-1-r), j < r) or right half (the
// pairs (r, j > r)).
struct HalfColumns {
    int32_t from, to;
};
HalfColumns half_columns(int32_t r, int32_t n, bool left) { return left ? HalfColumns{0, r} : HalfColumns{r + 1, n}; }

void halves_of_row(int32_t r, int32_t n, const OccupiedSlots& occupied, SlotCells halves[2]) {
    int32_t slots[2];
    slots_of_row(r, n, slots);
    const HalfColumns left = half_columns(r, n, true), right = half_columns(r, n, false);
    halves[0] = {slots[1], left.from, left.to, occupied.in_left()};
    halves[1] = {slots[0], right.from, right.to, occupied.in_right()};
}

// The best of a half's cells by a scan, those of emptied slots' pairs taken as the
// sentinel: nothing when the half's own slot is empty or none.
RowState scanned_state(const ScoreMatrix& matrix, const OccupiedSlots& occupied, int32_t r, const SlotCells& half) {
    if (!occupied.holds(half.slot)) return {SENTINEL_SCORE, 0};
    const int64_t row = cell_index(matrix.n, r, 0);
    const uint8_t* live = half.live + half.from;
    const float best = greatest_live_cell_score(matrix, row + half.from, row + half.to, live, SENTINEL_SCORE);
    if (!(best > SENTINEL_SCORE)) return {SENTINEL_SCORE, 0};
    return {best, static_cast<int32_t>(first_live_cell_scoring(matrix, row + half.from, row + half.to, live, best) - row)};
}

RowBest row_best_of_entry(const ScoreEntry& entry, int32_t row, int32_t col) {
    return RowBest{entry.score, entry.shift, entry.mirrored, static_cast<uint16_t>(row), static_cast<uint16_t>(col)};
}

}  // namespace

bool row_holds_merged_slot(int32_t r, int32_t n, int32_t C, int32_t E) {
    return r == row_of_slot(C, n) || r == row_of_slot(E, n);
}

RowBest live_row_best_of_cell(const ScoreMatrix& matrix, const OccupiedSlots& occupied, int32_t r, int32_t col) {
    const CellSlot cell = cell_slot(matrix, cell_index(matrix.n, r, col));
    ScoreEntry entry = unpacked_entry(cell.line->score[cell.at], cell.line->placement[cell.at]);
    if (col != r) {
        SlotCells halves[2];
        halves_of_row(r, matrix.n, occupied, halves);
        const SlotCells& half = halves[col < r ? 0 : 1];
        if (!occupied.holds(half.slot) || half.live[col] == 0) entry.score = SENTINEL_SCORE;
    }
    return row_best_of_entry(entry, r, col);
}

void select_live_row_best(int32_t r, int32_t n, const ScoreMatrix& matrix, const OccupiedSlots& occupied,
                          RowBest* rowBest) {
    SlotCells halves[2];
    halves_of_row(r, n, occupied, halves);
    const RowState best = better_state(scanned_state(matrix, occupied, r, halves[0]),
                                       scanned_state(matrix, occupied, r, halves[1]));
    rowBest[r] = live_row_best_of_cell(matrix, occupied, r, best.col);
}

void absorb_fresh_cells(int32_t r, int32_t n, int32_t C, int32_t E, const FreshCells& fresh,
                        const ScoreMatrix& matrix, const OccupiedSlots& occupied, RowBest* rowBest) {
    if (!absorb_fresh_cells_unless_scan(r, n, C, E, fresh, matrix, occupied, rowBest)) {
        select_live_row_best(r, n, matrix, occupied, rowBest);
    }
}

bool absorb_fresh_cells_unless_scan(int32_t r, int32_t n, int32_t C, int32_t E, const FreshCells& fresh,
                                    const ScoreMatrix& matrix, const OccupiedSlots& occupied, RowBest* rowBest) {
    RowState state = state_of_entry(rowBest[r]);
    const int32_t entry_col = rowBest[r].col;
    bool entry_cell_written = false;
    int32_t slots[2];
    slots_of_row(r, n, slots);
    for (int k = 0; k < 2; ++k) {
        const int32_t x = slots[k];
        for (const int32_t y : {C, E}) {
            // A pair {x, y} with x > y lies in y's row, refreshed on its own.
            if (x < 0 || x >= y) continue;
            const int32_t col = fold_pair(x, y, n).col;
            entry_cell_written |= col == entry_col;
            // E's pairs and those of an emptied x count as the sentinel; {x, C} of an
            // occupied x was just searched.
            const float v = y == C && fresh.of_slot[k] != nullptr ? fresh.of_slot[k]->score : SENTINEL_SCORE;
            if (!absorb_cell(state, col, v)) return false;
        }
    }
    // An entry whose cell kept its place and was not written still holds that cell's
    // contents.
    if (!entry_cell_written && state.col == entry_col) return true;
    for (int k = 0; k < 2; ++k) {
        if (fresh.of_slot[k] != nullptr && fold_pair(slots[k], C, n).col == state.col) {
            rowBest[r] = row_best_of_entry(stored_entry(*fresh.of_slot[k]), r, state.col);
            return true;
        }
    }
    rowBest[r] = live_row_best_of_cell(matrix, occupied, r, state.col);
    return true;
}

void add_half_pieces(int32_t r, int32_t n, bool left, int32_t piece_cells, std::vector<RowPiece>& pieces) {
    const auto [from, to] = half_columns(r, n, left);
    const int32_t step = piece_cells > 0 ? piece_cells : 1;
    for (int32_t at = from; at < to; at += step) pieces.push_back({r, left, at, to - at > step ? at + step : to});
}

void add_live_row_pieces(int32_t r, int32_t n, const OccupiedSlots& occupied, int32_t piece_cells,
                         std::vector<RowPiece>& pieces) {
    SlotCells halves[2];
    halves_of_row(r, n, occupied, halves);
    for (int k = 0; k < 2; ++k) {
        // An emptied slot's half holds nothing above the sentinel, which is what no piece gives.
        if (occupied.holds(halves[k].slot)) add_half_pieces(r, n, k == 0, piece_cells, pieces);
    }
}

RowState scanned_piece_state(const ScoreMatrix& matrix, const OccupiedSlots& occupied, const RowPiece& piece) {
    SlotCells halves[2];
    halves_of_row(piece.row, matrix.n, occupied, halves);
    SlotCells cells = halves[piece.left ? 0 : 1];
    cells.from = piece.from;
    cells.to = piece.to;
    return scanned_state(matrix, occupied, piece.row, cells);
}

void set_live_row_best(int32_t r, const ScoreMatrix& matrix, const OccupiedSlots& occupied, const RowState& best,
                       RowBest* rowBest) {
    rowBest[r] = live_row_best_of_cell(matrix, occupied, r, best.col);
}

MergedRowPlan plan_merged_row(int32_t r, int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                              const OccupiedSlots& occupied, const RowState* cluster_cells, const RowBest* rowBest) {
    SlotCells halves[2];
    halves_of_row(r, n, occupied, halves);
    const RowState cached = state_of_entry(rowBest[r]);
    MergedRowPlan plan{{SENTINEL_SCORE, 0}, {false, false}};
    for (int k = 0; k < 2; ++k) {
        const SlotCells& half = halves[k];
        // E's pairs all count as the sentinel now; C's were all searched again.
        if (half.slot == C) {
            if (cluster_cells != nullptr) {
                plan.known = better_state(plan.known, *cluster_cells);
            } else {
                plan.scan[k] = true;
            }
        }
        // Cells of no pair or of an emptied slot's: nothing above the sentinel.
        if (half.slot == C || half.slot == E || !occupied.holds(half.slot)) continue;
        const bool holds_cached = cached.best > SENTINEL_SCORE && cached.col >= half.from && cached.col < half.to;
        if (cached.best == SENTINEL_SCORE || holds_cached) {
            // Nothing above the cached best here but the cells of the pairs with C and E.
            RowState state = holds_cached ? cached : RowState{SENTINEL_SCORE, 0};
            bool absorbed = true;
            for (const int32_t y : {C, E}) {
                if (half.slot >= y || !absorbed) continue;  // {slot, y} lies in y's row
                const int32_t col = fold_pair(half.slot, y, n).col;
                const float v = y == E ? SENTINEL_SCORE : cell_score(matrix, cell_index(n, r, col));
                absorbed = absorb_cell(state, col, v);
            }
            if (absorbed) {
                plan.known = better_state(plan.known, state);
            } else {
                plan.scan[k] = true;
            }
        } else {
            plan.scan[k] = true;
        }
    }
    return plan;
}

void finish_merged_row(int32_t r, const ScoreMatrix& matrix, const OccupiedSlots& occupied, const MergedRowPlan& plan,
                       const RowState scanned[2], RowBest* rowBest) {
    RowState best = plan.known;
    for (int k = 0; k < 2; ++k) {
        if (plan.scan[k]) best = better_state(best, scanned[k]);
    }
    set_live_row_best(r, matrix, occupied, best, rowBest);
}

void refresh_merged_row(int32_t r, int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                        const OccupiedSlots& occupied, const RowState* cluster_cells, RowBest* rowBest) {
    const MergedRowPlan plan = plan_merged_row(r, n, C, E, matrix, occupied, cluster_cells, rowBest);
    SlotCells halves[2];
    halves_of_row(r, n, occupied, halves);
    RowState scanned[2] = {{SENTINEL_SCORE, 0}, {SENTINEL_SCORE, 0}};
    for (int k = 0; k < 2; ++k) {
        if (plan.scan[k]) scanned[k] = scanned_state(matrix, occupied, r, halves[k]);
    }
    finish_merged_row(r, matrix, occupied, plan, scanned, rowBest);
}

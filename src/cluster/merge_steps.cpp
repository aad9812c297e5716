#include "cluster/merge_steps.h"

#include <algorithm>

#include "cluster/pair_choice.h"
#include "core/state.h"

namespace {

int32_t row_of_slot_pairs(int32_t slot, int32_t n) { return slot < n / 2 ? slot : n - 1 - slot; }

bool occupied(int32_t slot) { return slot >= 0 && slt[slot] != -1; }

}  // namespace

LiveRows all_live_rows(int32_t n) {
    LiveRows live;
    const int32_t rows = n / 2 + n % 2;
    live.rows.reserve(rows > 0 ? rows : 0);
    for (int32_t r = 0; r < rows; ++r) live.rows.push_back(r);
    return live;
}

int32_t choose_live_row(const RowBest* rowBest, const LiveRows& live) {
    float best = SENTINEL_SCORE;
    int32_t chosen = -1;
    for (const int32_t r : live.rows) {
        // Strictly greater: equal scores keep the lower row, NaN never wins.
        if (rowBest[r].score > best) {
            best = rowBest[r].score;
            chosen = r;
        }
    }
    return chosen;
}

void update_rows(const MergeUpdate& update, const int32_t* rows, int32_t begin, int32_t end) {
    const int32_t n = update.n;
    for (int32_t i = begin; i < end; ++i) {
        const int32_t r = rows[i];
        int32_t slots[2];
        slots_of_row(r, n, slots[0], slots[1]);
        for (const int32_t x : slots) {
            // An emptied slot's cells hold the sentinel already; C's pairs are written by
            // the other slots' updates.
            if (!occupied(x) || x == update.C) continue;
            bestscore_line_kernel(x, n, update.C, update.E, slt, update.pools, *update.matrix,
                                  update.settings);
        }
        if (!row_holds_merged_slot(r, n, update.C, update.E)) {
            absorb_changed_cells(r, n, update.C, update.E, *update.matrix, update.rowBest);
        }
    }
}

void finish_update(const MergeUpdate& update, LiveRows& live) {
    const int32_t n = update.n;
    const CellPosition merged = fold_pair(update.C, update.E, n);
    update.matrix->score[cell_index(n, merged.row, merged.col)] = SENTINEL_SCORE;
    const int32_t rowC = row_of_slot_pairs(update.C, n);
    const int32_t rowE = row_of_slot_pairs(update.E, n);
    bestscore_select_kernel(rowC, n, *update.matrix, update.rowBest);
    if (rowE == rowC) return;
    int32_t slots[2];
    slots_of_row(rowE, n, slots[0], slots[1]);
    if (occupied(slots[0]) || occupied(slots[1])) {
        bestscore_select_kernel(rowE, n, *update.matrix, update.rowBest);
        return;
    }
    const auto place = std::lower_bound(live.rows.begin(), live.rows.end(), rowE);
    if (place != live.rows.end() && *place == rowE) live.rows.erase(place);
}

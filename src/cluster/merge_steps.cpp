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

void update_rows(const MergeUpdate& update, const int32_t* rows, int32_t begin, int32_t end) {
    const int32_t n = update.n;
    // Rows planned at a time: their cells are prefetched, searched, then written. The
    // searches with the cluster first and those with it second are gathered apart, so
    // that the lanes of a vector mostly share the cluster's side.
    constexpr int32_t ROWS_PER_CALL = CELLS_PER_SEARCH_CALL / 2;
    CellSearches cluster_first(update.pools, *update.matrix, update.settings);
    CellSearches cluster_second(update.pools, *update.matrix, update.settings);
    for (int32_t from = begin; from < end; from += ROWS_PER_CALL) {
        const int32_t to = end - from < ROWS_PER_CALL ? end : from + ROWS_PER_CALL;
        LineUpdate plans[2 * ROWS_PER_CALL];
        int32_t planned = 0;
        for (int32_t i = from; i < to; ++i) {
            int32_t slots[2];
            slots_of_row(rows[i], n, slots);
            for (const int32_t x : slots) {
                // An emptied slot's cells hold the sentinel already; C's pairs are written
                // by the other slots' updates.
                if (!slot_occupied(x) || x == update.C) continue;
                const LineUpdate& plan = plans[planned++] = plan_line_update(x, n, update.C, update.E, slt);
                // The cells lie far from each other: their lines arrive while the
                // searches run.
                for (int k = 0; k < plan.sentinels; ++k) prefetch_cell(*update.matrix, plan.sentinel_cells[k]);
                if (!plan.search_needed) continue;
                prefetch_cell(*update.matrix, plan.search_cell);
                CellSearches& side = plan.pair.first == slt[update.C] ? cluster_first : cluster_second;
                side.add(plan.pair, plan.search_cell);
            }
        }
        cluster_first.flush();
        cluster_second.flush();
        for (int32_t k = 0; k < planned; ++k) write_sentinels(plans[k], *update.matrix);
        for (int32_t i = from; i < to; ++i) {
            if (!row_holds_merged_slot(rows[i], n, update.C, update.E)) {
                absorb_changed_cells(rows[i], n, update.C, update.E, *update.matrix, update.rowBest);
            }
        }
    }
}

void finish_update(const MergeUpdate& update, LiveRows& live) {
    const int32_t n = update.n;
    const CellPosition merged = fold_pair(update.C, update.E, n);
    set_cell_score(*update.matrix, cell_index(n, merged.row, merged.col), SENTINEL_SCORE);
    const int32_t rowC = row_of_slot(update.C, n);
    const int32_t rowE = row_of_slot(update.E, n);
    refresh_merged_row(rowC, n, update.C, update.E, *update.matrix, update.rowBest);
    if (rowE == rowC) return;
    int32_t slots[2];
    slots_of_row(rowE, n, slots);
    if (slot_occupied(slots[0]) || slot_occupied(slots[1])) {
        refresh_merged_row(rowE, n, update.C, update.E, *update.matrix, update.rowBest);
        return;
    }
    const auto place = std::lower_bound(live.rows.begin(), live.rows.end(), rowE);
    if (place != live.rows.end() && *place == rowE) live.rows.erase(place);
}

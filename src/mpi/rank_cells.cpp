#include "mpi/rank_cells.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cluster/merge_steps.h"
#include "cluster/pair_choice.h"
#include "cluster/run_steps.h"
#include "cluster/slot_rows.h"
#include "cluster/team_size.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"

namespace {

RowBest empty_entry(int32_t row, int32_t col) {
    RowBest entry;
    std::memset(&entry, 0, sizeof entry);  // the padding byte too: offers compare as bytes
    entry.score = SENTINEL_SCORE;
    entry.row = static_cast<uint16_t>(row);
    entry.col = static_cast<uint16_t>(col);
    return entry;
}

// The entry of cell (row, col), held here.
RowBest entry_of_cell(const RankCells& cells, int32_t row, int32_t col) {
    const ScoreEntry cell = read_cell(cells.stored, cells.deal.stored_index(row, col));
    RowBest entry = empty_entry(row, col);
    entry.score = cell.score;
    entry.shift = cell.shift;
    entry.mirrored = cell.mirrored;
    return entry;
}

float stored_score(const RankCells& cells, int32_t row, int32_t col) {
    return read_cell(cells.stored, cells.deal.stored_index(row, col)).score;
}

// The scan of the single-process row-best pass over the cells of row r held here: the
// highest score above the sentinel, ties to the lowest column, the diagonal skipped.
void scan_row(RankCells& cells, int32_t r) {
    const CellDeal& deal = cells.deal;
    const int64_t start = int64_t{r} * deal.columns;
    float best = SENTINEL_SCORE;
    int32_t bestcol = 0;
    for (int32_t k = 0; k < deal.columns; ++k) {
        const int32_t c = deal.column_at(r, k);
        if (c >= deal.n) break;
        const float v = read_cell(cells.stored, start + k).score;
        // Strictly greater: ties keep the lowest column, and NaN never wins.
        if (c != r && v > best) {
            best = v;
            bestcol = c;
        }
    }
    cells.rowBest[r] = best > SENTINEL_SCORE ? entry_of_cell(cells, r, bestcol) : empty_entry(r, 0);
}

// Absorbs the changed cell (r, c) into row r's entry, by the rule of the
// single-process refresh (pair_choice.h); the row is scanned again when its best cell
// got worse. The entry keeps the score it was made with, so the cells of a row may be
// absorbed one by one after all of them were written.
void absorb_stored_cell(RankCells& cells, int32_t r, int32_t c) {
    RowState state = state_of_entry(cells.rowBest[r]);
    if (!absorb_cell(state, c, stored_score(cells, r, c))) {
        scan_row(cells, r);
        return;
    }
    if (state.best > SENTINEL_SCORE && state.col == c) cells.rowBest[r] = entry_of_cell(cells, r, c);
}

template <typename T>
void erase_sorted(std::vector<T>& values, T value) {
    const auto place = std::lower_bound(values.begin(), values.end(), value);
    if (place != values.end() && *place == value) values.erase(place);
}

// The classes of the occupied slots a whose cells {a, C} or {a, E} can be held here,
// each once, -1 after the last: every other slot's pairs with C and E are another
// process's.
std::array<int32_t, 4> merge_classes(const CellDeal& deal, int32_t C, int32_t E) {
    std::array<int32_t, 4> classes{-1, -1, -1, -1};
    int count = 0;
    for (const int32_t s : {C, E}) {
        int32_t partners[2];
        const int found = deal.partner_classes(s, partners);
        for (int k = 0; k < found; ++k) {
            if (std::find(classes.begin(), classes.begin() + count, partners[k]) == classes.begin() + count) {
                classes[count++] = partners[k];
            }
        }
    }
    return classes;
}

}  // namespace

void print_fill_progress(int32_t n, int32_t progress_step, int64_t first, int64_t end) {
    for (int64_t i = first; i < end; ++i) {
        if (i % progress_step == 0) note("Progress: %d%%\n", static_cast<int>((50 * i) / n));
    }
}

const RowBest NO_OFFER = empty_entry(0xFFFF, 0xFFFF);

RankCells allocate_rank_cells(int32_t n, int rank, int ranks) {
    RankCells cells;
    cells.deal = deal_cells(n, rank, ranks);
    cells.rows = score_matrix_rows(n);
    cells.stored = allocate_score_rows(cells.deal.columns, cells.rows);
    const int64_t count = cells.stored.cells;
    const int threads = threads_for_work(static_cast<double>(count) * WIPE_NANOSECONDS_PER_CELL);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int64_t i = 0; i < count; ++i) write_cell(cells.stored, i, ScoreEntry{SENTINEL_SCORE, 0, 0});
    cells.liveRows = all_live_rows(n).rows;
    cells.liveSlots.resize(ranks);
    for (int32_t x = 0; x < n; ++x) cells.liveSlots[x % ranks].push_back(x);
    return cells;
}

void allocate_rank_row_bests(RankCells& cells) {
    cells.rowBest = static_cast<RowBest*>(
        allocate_zeroed_or_die(request_bytes(cells.rows, sizeof(RowBest)), "score result arrays"));
}

void release_rank_cells(RankCells& cells) {
    std::free(cells.rowBest);
    release_score_matrix(cells.stored);
    cells = RankCells{};
}

void fill_rank_cells(RankCells& cells, const SearchPools& pools, int32_t progress_step, bool prints_progress) {
    const CellDeal& deal = cells.deal;
    const int32_t n = deal.n;
    const SearchSettings settings = current_settings();
    std::atomic<int64_t> rows_done{0};
    const double pairs = 0.5 * n * (n - 1.0) / deal.ranks;
    const int threads = threads_for_work(pair_searches_nanoseconds(pairs));
    const int32_t rows = cells.rows;
    const std::vector<int32_t> order = fill_row_order(rows, deal.ranks);
    // Rows handed out one at a time (each holds about (n-1)/R of this process's
    // pairs): a thread that loses its core for a while holds up the end by one row.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t r = order[i];
        int32_t slots[2];
        slots_of_row(r, n, slots);
        CellSearches searches(pools, cells.stored, settings);
        for (int32_t k = 0; k < deal.columns; ++k) {
            const int32_t c = deal.column_at(r, k);
            if (c >= n) break;
            SequencePair pair;
            if (filled_pair_of_cell(r, c, n, slots, pair)) searches.add(pair, deal.stored_index(r, c));
        }
        searches.flush();
        if (prints_progress) {
            const int64_t done = rows_done.fetch_add(1) + 1;
            print_fill_progress(n, progress_step, n * (done - 1) / rows, n * done / rows);
        }
    }
}

void select_rank_rows(RankCells& cells) {
    const int threads =
        threads_for_work(static_cast<double>(cells.stored.cells) * SCAN_NANOSECONDS_PER_CELL);
    const int32_t rows = cells.rows;
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int32_t r = 0; r < rows; ++r) scan_row(cells, r);
}

RowBest best_of_rank_cells(const RankCells& cells) {
    const int32_t chosen = choose_row_among(cells.rowBest, cells.liveRows);
    return chosen < 0 ? NO_OFFER : cells.rowBest[chosen];
}

void plan_merge_cells(RankCells& cells, int32_t C, int32_t E, MergeCells& merge) {
    const CellDeal& deal = cells.deal;
    const int32_t n = deal.n;
    merge.C = C;
    merge.E = E;
    merge.searches.clear();
    merge.changed.clear();
    merge.cluster_second.clear();
    erase_sorted(cells.liveSlots[E % deal.ranks], E);
    const auto held = [&](int64_t index, CellPosition& cell) {
        cell = CellPosition{static_cast<int32_t>(index / n), static_cast<int32_t>(index % n)};
        return deal.holds(cell.row, cell.col);
    };
    const auto write_sentinel = [&](int64_t index) {
        CellPosition cell;
        if (!held(index, cell)) return;
        const int64_t stored = deal.stored_index(cell.row, cell.col);
        ScoreEntry entry = read_cell(cells.stored, stored);
        entry.score = SENTINEL_SCORE;
        write_cell(cells.stored, stored, entry);
        merge.changed.push_back(cell);
    };
    for (const int32_t group : merge_classes(deal, C, E)) {
        if (group < 0) break;
        for (const int32_t a : cells.liveSlots[group]) {
            // The emptied slot is gone from the list; the cluster's own pairs are planned
            // by the other slots, and its pair with E below.
            if (a == C) continue;
            const LineUpdate plan = plan_line_update(a, n, C, E, slt);
            for (int k = 0; k < plan.sentinels; ++k) write_sentinel(plan.sentinel_cells[k]);
            CellPosition cell;
            if (!plan.search_needed || !held(plan.search_cell, cell)) continue;
            const CellSearch search{plan.pair, deal.stored_index(cell.row, cell.col)};
            (plan.pair.first == slt[C] ? merge.searches : merge.cluster_second).push_back(search);
            merge.changed.push_back(cell);
        }
    }
    const CellPosition merged = fold_pair(C, E, n);
    write_sentinel(cell_index(n, merged.row, merged.col));
    merge.searches.insert(merge.searches.end(), merge.cluster_second.begin(), merge.cluster_second.end());
}

void search_merge_cells(RankCells& cells, const MergeCells& merge, const SearchPools& pools,
                        const SearchSettings& settings, int32_t begin, int32_t end) {
    CellSearches searches(pools, cells.stored, settings);
    for (int32_t i = begin; i < end; ++i) searches.add(merge.searches[i].pair, merge.searches[i].stored);
    searches.flush();
}

void refresh_rank_rows(RankCells& cells, const MergeCells& merge) {
    const int32_t n = cells.deal.n;
    const int32_t rowC = row_of_slot(merge.C, n);
    const int32_t rowE = row_of_slot(merge.E, n);
    for (const CellPosition& cell : merge.changed) {
        if (cell.row != rowC && cell.row != rowE) absorb_stored_cell(cells, cell.row, cell.col);
    }
    scan_row(cells, rowC);
    if (rowE == rowC) return;
    int32_t slots[2];
    slots_of_row(rowE, n, slots);
    if (slot_occupied(slots[0]) || slot_occupied(slots[1])) {
        scan_row(cells, rowE);
    } else {
        erase_sorted(cells.liveRows, rowE);
    }
}

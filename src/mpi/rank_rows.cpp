/*
 * Gives one process its block of matrix rows and runs the clustering passes over it with kernels
 * that take whole-matrix row numbers. Each allocation has two views: cells and rowBest count from
 * the first row held, while whole and wholeRowBest are shifted so that global numbers reach the
 * same memory. The rows are allocated and wiped before the fill, and the row bests must be
 * allocated before they are selected or refreshed. After a merge the slot update comes first, then
 * the row refresh, then the choice of the best entry to offer.
 */
#include "mpi/rank_rows.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cluster/pair_choice.h"
#include "cluster/run_steps.h"
#include "cluster/slot_rows.h"
#include "cluster/team_size.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
#include "mpi/cluster_row.h"

const RowBest NO_OFFER = [] {
    RowBest offer;
    std::memset(&offer, 0, sizeof offer);  // the padding byte too: offers compare as bytes
    offer.score = SENTINEL_SCORE;
    offer.row = 0xFFFF;
    offer.col = 0xFFFF;
    return offer;
}();

namespace {

// A pointer placed `rows` rows of n records before `base`. Formed as an integer, since
// it may lie before the allocation; it is only ever indexed back into it.
template <typename T>
T* shifted_back(T* base, int32_t rows, int32_t n) {
    const uintptr_t bytes = static_cast<uintptr_t>(int64_t{rows} * n) * sizeof(T);
    return reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(base) - bytes);
}

void point_whole_matrix(RankRows& rows) {
    rows.whole = rows.cells;
    // The whole-matrix number of the first cell held: with block.first = 3 and n = 10, cell 30 is
    // the first one stored.
    rows.whole.origin = int64_t{rows.block.first} * rows.n;
}

bool holds_row(const RankRows& rows, int32_t row) {
    return row >= rows.block.first && row < rows.block.end;
}

// The progress lines that the single-process fill prints for slots first ... end - 1.
void print_fill_progress(int32_t n, int32_t progress_step, int64_t first, int64_t end) {
    for (int64_t i = first; i < end; ++i) {
        if (i % progress_step == 0) note("Progress: %d%%\n", static_cast<int>((50 * i) / n));
    }
}

}  // namespace

RankRows allocate_rank_rows(int32_t n, RowBlock block) {
    RankRows rows;
    rows.n = n;
    rows.block = block;
    rows.cells = allocate_score_rows(n, block.count());
    point_whole_matrix(rows);
    const int threads = threads_for_work(rows.cells.cells * WIPE_NANOSECONDS_PER_CELL);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int32_t r = block.first; r < block.end; ++r) {
        for (int32_t c = 0; c < n; ++c) bestscore_wipe_kernel(r, c, n, rows.whole);
    }
    return rows;
}

void allocate_rank_row_bests(RankRows& rows) {
    rows.rowBest = static_cast<RowBest*>(allocate_zeroed_or_die(
        request_bytes(rows.block.count(), sizeof(RowBest)), "score result arrays"));
    // With block.first = 3, wholeRowBest[3] is rowBest[0]. Only rowBest is the address to free.
    rows.wholeRowBest = shifted_back(rows.rowBest, rows.block.first, 1);
}

void release_rank_rows(RankRows& rows) {
    std::free(rows.rowBest);
    release_score_matrix(rows.cells);
    // The shifted views alias the memory just freed, so the whole struct is reset rather than the
    // two owners alone.
    rows = RankRows{};
}

void fill_rank_rows(RankRows& rows, const SearchPools& pools, int32_t progress_step,
                    bool prints_progress, int32_t rank0_rows) {
    const int32_t n = rows.n;
    const SearchSettings settings = current_settings();
    std::atomic<int64_t> rows_done{0};
    // Every row but the last holds n - 1 pairs.
    const double pairs = static_cast<double>(rows.block.count()) * (n - 1);
    const int threads = threads_for_work(pair_searches_nanoseconds(pairs));
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int32_t r = rows.block.first; r < rows.block.end; ++r) {
        int32_t slots[2];
        slots_of_row(r, n, slots);
        for (const int32_t x : slots) {
            // A negative entry marks a slot that the row does not have.
            if (x < 0) continue;
            bestscore_row_kernel(x, n, pools, rows.whole, settings);
        }
        if (prints_progress) {
            const int64_t done = rows_done.fetch_add(1) + 1;
            // Rows finish in any order, but each gets its own done, and one range ends where the
            // next begins, so no slot is reported twice. With n = 100 and rank0_rows = 25, the
            // first row done covers slots 0 to 3 and the 25th ends at 100.
            print_fill_progress(n, progress_step, n * (done - 1) / rank0_rows, n * done / rank0_rows);
        }
    }
}

void update_slot_range(RankRows& rows, const SearchPools& pools, const SearchSettings& settings,
                       int32_t begin, int32_t end, int32_t C, int32_t E) {
    const int32_t n = rows.n;
    // Tested per cell and not per slot, since the two cells of a slot can lie in rows of different
    // processes.
    const auto held = [&](int64_t cell) { return holds_row(rows, static_cast<int32_t>(cell / n)); };
    CellSearches searches(pools, rows.whole, settings);
    for (int32_t a = begin; a < end; ++a) {
        // The single-process plan of slot a, but for the cells of other processes' rows.
        const LineUpdate plan = plan_line_update(a, n, C, E, slt);
        for (int k = 0; k < plan.sentinels; ++k) {
            if (held(plan.sentinel_cells[k])) set_cell_score(rows.whole, plan.sentinel_cells[k], SENTINEL_SCORE);
        }
        if (plan.search_needed && held(plan.search_cell) && !searched_for_cluster_row(a, C, slt)) {
            searches.add(plan.pair, plan.search_cell);
        }
    }
    // Searches are batched, so their scores are sure to be in the cells only after this;
    // refreshing the rows must wait for it.
    searches.flush();
}

void refresh_rank_row(RankRows& rows, int32_t r, int32_t C, int32_t E) {
    refresh_row_best(r, rows.n, C, E, rows.whole, rows.wholeRowBest);
}

void select_rank_rows(RankRows& rows) {
    select_rows(rows.n, rows.block.first, rows.block.end, rows.whole, rows.wholeRowBest);
}

RowBest best_of_rank_rows(const RankRows& rows) {
    // The index counts from the start of the block, hence rowBest and not wholeRowBest; a negative
    // one means no row was chosen.
    const int32_t chosen = choose_row(rows.rowBest, rows.block.count());
    return chosen < 0 ? NO_OFFER : rows.rowBest[chosen];
}

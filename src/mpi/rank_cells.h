// The cells of the folded score matrix that this process holds (cell_deal.h), every
// row's best among them, and the passes of the clustering run over them: the wipe, the
// first fill, the update after a merge and the refresh of the row bests. Each pass
// gives the cells held exactly what the single-process run gives them, and each row's
// best is that of the single-process row-best pass restricted to the cells held: the
// best of the offers of every process is then the single-process choice.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/score_matrix.h"
#include "core/records.h"
#include "mpi/cell_deal.h"

struct RankCells {
    CellDeal deal;
    int32_t rows = 0;            // rows of the folded matrix, n/2 + 1
    ScoreMatrix stored;          // rows × deal.columns cells, at deal.stored_index
    RowBest* rowBest = nullptr;  // one entry per row, once allocated
    // The rows that still hold an occupied slot, increasing; the others hold nothing
    // but the sentinel.
    std::vector<int32_t> liveRows;
    // The occupied slots by class mod R (liveSlots[x % R] holds x), increasing in each: a
    // merge visits only the classes whose pairs with C or E can be held here.
    std::vector<std::vector<int32_t>> liveSlots;
};

// Allocates the cells held (the message names this process's request) and wipes them.
RankCells allocate_rank_cells(int32_t n, int rank, int ranks);
// Allocates the row-best entries.
void allocate_rank_row_bests(RankCells& cells);
void release_rank_cells(RankCells& cells);

// The pair of slots whose cell is (r, c) before the first merge, when slot x holds
// Sequence record x: right of the diagonal the pair (r, c) of slot r, left of it the
// pair (n-1-r, n-1-c) of slot n-1-r, as fold_pair places them (slots: slots_of_row(r,
// n)). Returns false for the diagonal and the cells of no pair.
inline bool filled_pair_of_cell(int32_t r, int32_t c, int32_t n, const int32_t slots[2], SequencePair& pair) {
    if (c > r && slots[0] >= 0) {
        pair = {slots[0], c};
        return true;
    }
    if (c < r && slots[1] >= 0) {
        pair = {slots[1], n - 1 - c};
        return true;
    }
    return false;
}

// The progress lines that the single-process fill prints for slots first ... end - 1.
void print_fill_progress(int32_t n, int32_t progress_step, int64_t first, int64_t end);

// Scores every pair whose cell is held here (the fixed share of the cells, which one
// process fills alone; with more, shared_fill.h hands the rows out on demand). After each row, process 0 prints the
// progress lines of the single-process fill in proportion to the rows done, so that
// the whole set is printed once its rows are done.
void fill_rank_cells(RankCells& cells, const SearchPools& pools, int32_t progress_step, bool prints_progress);

// Every row's best from a scan of its cells held, in parallel.
void select_rank_rows(RankCells& cells);

// The best of the live rows' bests by the single-process rule, or a copy of NO_OFFER.
RowBest best_of_rank_cells(const RankCells& cells);

// The update after the merge of slots C < E (slt already updated), planned: the cells
// held that get the sentinel are written at once; the searches of the cells held
// between the cluster and the occupied slots are listed, those with the cluster first
// apart from those with it second (the lanes of a vector mostly share the cluster's
// side), to be run by search_merge_cells in any order, on any threads. The refresh
// then reads every changed cell.
struct CellSearch {
    SequencePair pair;
    int64_t stored;
};
struct MergeCells {
    int32_t C = -1;
    int32_t E = -1;
    std::vector<CellSearch> searches;  // the cluster's side first, then second
    std::vector<CellPosition> changed; // every cell held that the merge writes
    std::vector<CellSearch> cluster_second;  // scratch of the plan, kept between merges
};
void plan_merge_cells(RankCells& cells, int32_t C, int32_t E, MergeCells& merge);

// The searches begin ... end-1 of the plan, written into their cells.
void search_merge_cells(RankCells& cells, const MergeCells& merge, const SearchPools& pools,
                        const SearchSettings& settings, int32_t begin, int32_t end);

// After every search of the plan: each changed cell absorbed into its row's best, the
// rows of C and E scanned again, and a row left without an occupied slot leaves the
// live rows.
void refresh_rank_rows(RankCells& cells, const MergeCells& merge);

// Offered by a process none of whose cells scores above the sentinel.
extern const RowBest NO_OFFER;

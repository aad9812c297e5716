// The rows of the folded score matrix that this process holds, with their row bests,
// and the passes of the clustering run over them: the wipe, the first fill, the line
// update and the row bests. Each pass gives the cells and entries of these rows exactly
// what the single-process run gives them.
#pragma once

#include <cstdint>

#include "cluster/score_matrix.h"
#include "core/records.h"
#include "mpi/row_deal.h"

struct RankRows {
    int32_t n = 0;
    RowBlock block{0, 0};
    ScoreMatrix cells;          // block.count() rows of n cells
    RowBest* rowBest = nullptr; // one entry per row held, once allocated
    // The same arrays addressed by the row numbers of the whole matrix, so that the
    // matrix kernels index them unchanged; only the rows held are ever touched.
    ScoreMatrix whole;
    RowBest* wholeRowBest = nullptr;
};

// Allocates the rows held (the message names this process's request) and wipes them.
RankRows allocate_rank_rows(int32_t n, RowBlock block);
// Allocates the row-best entries of the rows held.
void allocate_rank_row_bests(RankRows& rows);
void release_rank_rows(RankRows& rows);

// Scores every pair whose cell lies in the rows held. After each row, process 0 prints
// the progress lines of the single-process fill in proportion to its own rows done
// (rank0_rows), so that the whole set is printed once its block is done.
void fill_rank_rows(RankRows& rows, const SearchPools& pools, int32_t progress_step,
                    bool prints_progress, int32_t rank0_rows);

// The line kernel of slot a after the merge of slots C < E, for those of its two cells
// that lie in the rows held, but for the cells of C with the occupied slots above it
// (cluster_row.h), for the slots begin ... end-1, their searches made several at a
// time. Slots run in any order, on any threads.
void update_slot_range(RankRows& rows, const SearchPools& pools, const SearchSettings& settings,
                       int32_t begin, int32_t end, int32_t C, int32_t E);

// The row best of row r (held) after the update of the merge of C and E: its cells
// absorbed, or the row scanned again when it holds C's or E's pairs. Rows run in any
// order, on any threads.
void refresh_rank_row(RankRows& rows, int32_t r, int32_t C, int32_t E);

// Every row best of the rows held from a scan of its row, in parallel.
void select_rank_rows(RankRows& rows);

// The best of the row bests held by the single-process rule, or a copy of NO_OFFER.
RowBest best_of_rank_rows(const RankRows& rows);

// Offered by a process none of whose cells scores above the sentinel.
extern const RowBest NO_OFFER;

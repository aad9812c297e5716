#include "mpi/cluster_row.h"

#include <mpi.h>

#include <vector>

#include "cluster/run_steps.h"
#include "compare/shift_search.h"
#include "core/state.h"
#include "mpi/process_group.h"
#include "mpi/row_deal.h"

void rescore_cluster_row(RankRows& rows, const SearchPools& pools, int32_t C) {
    const int32_t n = rows.n;
    const int ranks = group_size();
    const int me = group_rank();
    const int32_t matrix_rows = score_matrix_rows(n);
    const int holder = rank_holding_row(matrix_rows, row_of_slot(C, n), ranks);

    // The slots searched, each by the process that holds the slot's row, in increasing
    // order; every process counts every process's share, so no counts are sent.
    std::vector<int> bytes(ranks, 0);
    std::vector<int32_t> mine;
    for (int32_t a = C + 1; a < n; ++a) {
        if (!searched_for_cluster_row(a, C, slt)) continue;
        const int p = rank_holding_row(matrix_rows, row_of_slot(a, n), ranks);
        bytes[p] += static_cast<int>(sizeof(ScoreEntry));
        if (p == me) mine.push_back(a);
    }

    const SearchSettings settings = current_settings();
    std::vector<ScoreEntry> results(mine.size());
    const int32_t count = static_cast<int32_t>(mine.size());
#pragma omp parallel for schedule(dynamic, 1)
    for (int32_t i = 0; i < count; ++i) {
        bestScore_over(pools, &results[i], slt[C], slt[mine[i]], settings.minCommon,
                       settings.usemirroring, settings.normType, settings.scoreType);
    }

    std::vector<int> offsets(ranks, 0);
    for (int p = 1; p < ranks; ++p) offsets[p] = offsets[p - 1] + bytes[p - 1];
    std::vector<ScoreEntry> gathered(me == holder ? (offsets[ranks - 1] + bytes[ranks - 1]) / sizeof(ScoreEntry) : 0);
    MPI_Gatherv(results.data(), bytes[me], MPI_BYTE, gathered.data(), bytes.data(), offsets.data(),
                MPI_BYTE, holder, MPI_COMM_WORLD);
    if (me != holder) return;

    std::vector<int> next(ranks);
    for (int p = 0; p < ranks; ++p) next[p] = offsets[p] / static_cast<int>(sizeof(ScoreEntry));
    for (int32_t a = C + 1; a < n; ++a) {
        if (!searched_for_cluster_row(a, C, slt)) continue;
        const int p = rank_holding_row(matrix_rows, row_of_slot(a, n), ranks);
        const CellPosition cell = fold_pair(a, C, n);
        write_cell(rows.whole, cell_index(n, cell.row, cell.col), gathered[next[p]++]);
    }
}

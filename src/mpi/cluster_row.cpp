/*
 * Splits the searches for a merged cluster's row among the processes and collects the scores at
 * the row's holder. The plan scans the slot table to fix the slots, result space and byte counts;
 * range searches fill the results, and the gather moves them to the holder, which writes the
 * cells. The slot table must not change between plan and gather, because the holder repeats the
 * plan's scan to match scores to slots.
 */
#include "mpi/cluster_row.h"

#include <mpi.h>

#include "cluster/slot_rows.h"
#include "compare/shift_search.h"
#include "core/state.h"
#include "mpi/process_group.h"
#include "mpi/row_deal.h"
#include "mpi/waiting.h"

namespace {

// The process that searches the pair of C with slot a: the one holding a's row.
int searcher_of(int32_t a, int32_t n, int ranks) {
    return rank_holding_row(score_matrix_rows(n), row_of_slot(a, n), ranks);
}

}  // namespace

ClusterRowShare plan_cluster_row(const RankRows& rows, int32_t C) {
    const int32_t n = rows.n;
    const int ranks = group_size();
    ClusterRowShare share;
    share.C = C;
    share.holder = rank_holding_row(score_matrix_rows(n), row_of_slot(C, n), ranks);
    share.bytes.assign(ranks, 0);
    for (int32_t a = C + 1; a < n; ++a) {
        if (!searched_for_cluster_row(a, C, slt)) continue;
        const int p = searcher_of(a, n, ranks);
        // Counted for every process, not just this one, so the gather needs no exchange of sizes.
        share.bytes[p] += static_cast<int>(sizeof(ScoreEntry));
        if (p == group_rank()) share.slots.push_back(a);
    }
    // Sized before any search starts, so that threads working on separate ranges write separate
    // elements.
    share.results.resize(share.slots.size());
    return share;
}

void search_cluster_row_range(ClusterRowShare& share, const SearchPools& pools,
                              const SearchSettings& settings, int32_t begin, int32_t end) {
    SequencePair pairs[CELLS_PER_SEARCH_CALL];
    for (int32_t from = begin; from < end; from += CELLS_PER_SEARCH_CALL) {
        const int32_t count = end - from < CELLS_PER_SEARCH_CALL ? end - from : CELLS_PER_SEARCH_CALL;
        for (int32_t k = 0; k < count; ++k) pairs[k] = {slt[share.C], slt[share.slots[from + k]]};
        bestScores(pools, settings, pairs, count, &share.results[from]);
    }
}

void gather_cluster_row(RankRows& rows, ClusterRowShare& share) {
    const int32_t n = rows.n;
    const int ranks = group_size();
    const int me = group_rank();
    std::vector<int> offsets(ranks, 0);
    for (int p = 1; p < ranks; ++p) offsets[p] = offsets[p - 1] + share.bytes[p - 1];
    const int total = offsets[ranks - 1] + share.bytes[ranks - 1];
    std::vector<ScoreEntry> gathered(me == share.holder ? total / sizeof(ScoreEntry) : 0);
    MPI_Request request;
    // The gather is collective: a process with no slots to search must still make this call.
    MPI_Igatherv(share.results.data(), share.bytes[me], MPI_BYTE, gathered.data(), share.bytes.data(),
                 offsets.data(), MPI_BYTE, share.holder, MPI_COMM_WORLD, &request);
    wait_for(request);
    if (me != share.holder) return;

    // The results arrive grouped by process, each group in increasing slot order.
    std::vector<int> next(ranks);
    for (int p = 0; p < ranks; ++p) next[p] = offsets[p] / static_cast<int>(sizeof(ScoreEntry));
    for (int32_t a = share.C + 1; a < n; ++a) {
        if (!searched_for_cluster_row(a, share.C, slt)) continue;
        const CellPosition cell = fold_pair(a, share.C, n);
        // If three slots have searchers 0, 1, 0, the cursors start at 0 and 2, and the slots take
        // entries 0, 2 and 1.
        write_cell(rows.whole, cell_index(n, cell.row, cell.col), gathered[next[searcher_of(a, n, ranks)]++]);
    }
}

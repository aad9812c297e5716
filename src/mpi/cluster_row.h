// After a merge of slots C < E, the pairs of the cluster with every occupied slot above
// C lie in one row, the row of C, held by one process: left to it, that row's searches
// would make the others wait at each merge. Instead each process runs the searches of
// the slots whose own rows it holds, and the process holding C's row gathers them
// (one MPI_Gatherv) and writes them into its cells, where the single-process line
// update puts them. The searches and their results are the same bit for bit.
#pragma once

#include <cstdint>

#include "cluster/score_matrix.h"
#include "mpi/rank_rows.h"

// Whether the cell of the pair {a, C} is searched here rather than by the line update
// of the rows held: a occupied above C (the emptied slot E no longer is).
inline bool searched_for_cluster_row(int32_t a, int32_t C, const int32_t* slots) {
    return a > C && slots[a] != -1;
}

// Called by every process after update_rank_rows.
void rescore_cluster_row(RankRows& rows, const SearchPools& pools, int32_t C);

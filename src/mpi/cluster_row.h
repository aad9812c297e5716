// After a merge of slots C < E, the pairs of the cluster with every occupied slot above
// C lie in one row, the row of C, held by one process: left to it, that row's searches
// would make the others wait at each merge. Instead each process runs the searches of
// the slots whose own rows it holds, and the process holding C's row gathers them
// (one MPI_Gatherv) and writes them into its cells, where the single-process line
// update puts them. The searches and their results are the same bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/score_matrix.h"
#include "core/records.h"
#include "mpi/rank_rows.h"

// Whether the cell of the pair {a, C} is searched here rather than by the line update
// of the rows held: a occupied above C (the emptied slot E no longer is).
inline bool searched_for_cluster_row(int32_t a, int32_t C, const int32_t* slots) {
    return a > C && slots[a] != -1;
}

// This process's share of the searches of C's row after one merge.
struct ClusterRowShare {
    int32_t C = -1;
    int holder = 0;                  // the process holding C's row
    std::vector<int32_t> slots;      // the slots searched here, increasing
    std::vector<ScoreEntry> results; // their results, in the same order
    std::vector<int> bytes;          // every process's share, in bytes
};

// The share of this process, from the slot table (every process knows every share).
ClusterRowShare plan_cluster_row(const RankRows& rows, int32_t C);

// The searches of the share's slots begin ... end-1 into their results, several at a
// time. Any order, any thread.
void search_cluster_row_range(ClusterRowShare& share, const SearchPools& pools,
                              const SearchSettings& settings, int32_t begin, int32_t end);

// Called by every process once its searches are done: the holder of C's row gathers
// every result and writes it into its cell.
void gather_cluster_row(RankRows& rows, ClusterRowShare& share);

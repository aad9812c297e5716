// The first fill with its rows handed out on demand across the processes. Each
// process takes the next unit of rows (up to 16, fewer towards the end) from a counter
// that process 0 holds (a one-sided fetch-and-add, which no process has to answer),
// scores those rows whole, keeps its own cells and sends every other process the cells
// it holds of each row. A process that is slow for a while, or loses its core, then
// holds up the fill's end by a unit at most, where with a fixed share every other
// process would wait for its last cells. Every
// cell gets the bits the fixed share gives it: the same search of the same pair.
#pragma once

#include <cstdint>

#include "cluster/score_matrix.h"
#include "mpi/rank_cells.h"

// Scores every pair of the matrix, each by one of the processes, into the cells of
// the processes that hold them; returns once every cell held here is written. Process 0
// prints the progress lines of the single-process fill as the rows are handed out.
void fill_rows_on_demand(RankCells& cells, const SearchPools& pools, int32_t progress_step, bool prints_progress);

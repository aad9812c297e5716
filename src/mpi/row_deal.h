// Which rows of the folded score matrix each process holds.
//
// Contiguous blocks of rows, as even as whole rows allow (sizes differ by at most one,
// the larger blocks first). Every row holds n cells, and every row but the last holds
// n - 1 pairs (the last holds none for even n and n/2 for odd n), so equal row counts
// give each process the same cells and the same share of the first fill. Which rows a
// merge rescores depends only on its slots, not on the deal: the pairs of the kept
// slot with the slots above it share one row, the rest lie one to a row; the searches
// of that one row are shared out by the rows of the other slots (cluster_row.h).
#pragma once

#include <cstdint>

struct RowBlock {
    int32_t first;  // first row held
    int32_t end;    // one past the last
    int32_t count() const { return end - first; }
};

// The rows of process `rank` out of `ranks` in a matrix of `rows` rows. Process 0
// holds a row whenever there is one.
RowBlock rows_of_rank(int32_t rows, int rank, int ranks);

// The process that holds row r.
int rank_holding_row(int32_t rows, int32_t r, int ranks);

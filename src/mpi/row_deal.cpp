/*
 * Splits rows into contiguous blocks by quotient and remainder, and inverts that split to find a
 * row's holder.
 */
#include "mpi/row_deal.h"

RowBlock rows_of_rank(int32_t rows, int rank, int ranks) {
    const int32_t base = rows / ranks;
    const int32_t larger = rows % ranks;  // blocks of base + 1 rows, first
    const auto start = [&](int p) { return p * base + (p < larger ? p : larger); };
    return RowBlock{start(rank), start(rank + 1)};
}

int rank_holding_row(int32_t rows, int32_t r, int ranks) {
    const int32_t base = rows / ranks;
    const int32_t larger = rows % ranks;
    const int32_t in_larger = larger * (base + 1);
    if (r < in_larger) return r / (base + 1);
    // A valid row gets here only when base is at least 1, as otherwise in_larger equals rows. For
    // 10 rows and 4 ranks, row 7 gives 2 + (7 - 6) / 2 = 2.
    return larger + (r - in_larger) / base;
}

#include "mpi/row_deal.h"

RowBlock rows_of_rank(int32_t rows, int rank, int ranks) {
    const int32_t base = rows / ranks;
    const int32_t larger = rows % ranks;  // blocks of base + 1 rows, first
    const auto start = [&](int p) { return p * base + (p < larger ? p : larger); };
    return RowBlock{start(rank), start(rank + 1)};
}

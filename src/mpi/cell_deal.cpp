/*
 * Sizes a process's stored rows by rounding up (10 slots over 4 processes give 3 columns) and
 * orders rows for the fill.
 */
#include "mpi/cell_deal.h"

CellDeal deal_cells(int32_t n, int rank, int ranks) {
    CellDeal deal;
    deal.n = n;
    deal.ranks = ranks;
    deal.rank = rank;
    deal.columns = n > 0 ? (n + ranks - 1) / ranks : 0;
    return deal;
}

std::vector<int32_t> fill_row_order(int32_t rows, int ranks) {
    std::vector<int32_t> order;
    order.reserve(rows > 0 ? rows : 0);
    // Five rows over 2 processes come out as 0, 2, 4, 1, 3.
    for (int32_t group = 0; group < ranks; ++group) {
        for (int32_t r = group; r < rows; r += ranks) order.push_back(r);
    }
    return order;
}

#include "mpi/cell_deal.h"

CellDeal deal_cells(int32_t n, int rank, int ranks) {
    CellDeal deal;
    deal.n = n;
    deal.ranks = ranks;
    deal.rank = rank;
    deal.columns = n > 0 ? (n + ranks - 1) / ranks : 0;
    return deal;
}

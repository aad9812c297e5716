// The deal of the matrix's rows: every row held by exactly one process, in contiguous
// blocks whose sizes differ by at most one, row 0 always with process 0, and
// rank_holding_row the inverse of rows_of_rank.
#include <gtest/gtest.h>

#include <algorithm>

#include "mpi/row_deal.h"

TEST(RowDeal, EveryRowHeldOnceInEvenBlocks) {
    for (int ranks = 1; ranks <= 6; ++ranks) {
        for (int32_t rows = 0; rows <= 40; ++rows) {
            SCOPED_TRACE(testing::Message() << rows << " rows, " << ranks << " processes");
            int32_t next = 0, smallest = rows, largest = 0;
            for (int p = 0; p < ranks; ++p) {
                const RowBlock block = rows_of_rank(rows, p, ranks);
                EXPECT_EQ(block.first, next);
                smallest = std::min(smallest, block.count());
                largest = std::max(largest, block.count());
                for (int32_t r = block.first; r < block.end; ++r) EXPECT_EQ(rank_holding_row(rows, r, ranks), p);
                next = block.end;
            }
            EXPECT_EQ(next, rows);
            EXPECT_LE(largest - smallest, 1);
            if (rows > 0) { EXPECT_GE(rows_of_rank(rows, 0, ranks).count(), 1); }
        }
    }
}

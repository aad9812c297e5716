// The deal of the matrix's cells: every cell held by exactly one process, stored in
// its own place within the process's rows, and the searches of every merge (the pairs
// of one slot with all others) and of the first fill shared out evenly.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "cluster/score_matrix.h"
#include "mpi/cell_deal.h"

namespace {

int owner_of(int32_t n, int ranks, int32_t row, int32_t col) {
    int owner = -1;
    for (int p = 0; p < ranks; ++p) {
        if (!deal_cells(n, p, ranks).holds(row, col)) continue;
        EXPECT_EQ(owner, -1) << "cell (" << row << ", " << col << ") held twice";
        owner = p;
    }
    return owner;
}

}  // namespace

TEST(CellDeal, EveryCellHeldOnceAndStoredInItsOwnPlace) {
    for (int ranks = 1; ranks <= 6; ++ranks) {
        for (const int32_t n : {1, 2, 3, 7, 8, 13, 40}) {
            SCOPED_TRACE(testing::Message() << n << " slots, " << ranks << " processes");
            const int32_t rows = score_matrix_rows(n);
            for (int p = 0; p < ranks; ++p) {
                const CellDeal deal = deal_cells(n, p, ranks);
                EXPECT_EQ(deal.columns, (n + ranks - 1) / ranks);
                std::set<int64_t> places;
                for (int32_t r = 0; r < rows; ++r) {
                    for (int32_t k = 0; k < deal.columns; ++k) {
                        const int32_t c = deal.column_at(r, k);
                        if (k > 0) { EXPECT_GT(c, deal.column_at(r, k - 1)); }
                        if (c >= n) continue;
                        EXPECT_TRUE(deal.holds(r, c));
                        EXPECT_EQ(deal.stored_index(r, c), int64_t{r} * deal.columns + k);
                        places.insert(deal.stored_index(r, c));
                    }
                }
                int32_t held = 0;
                for (int32_t r = 0; r < rows; ++r) {
                    for (int32_t c = 0; c < n; ++c) held += deal.holds(r, c) ? 1 : 0;
                }
                EXPECT_EQ(static_cast<int32_t>(places.size()), held);
            }
            for (int32_t r = 0; r < rows; ++r) {
                for (int32_t c = 0; c < n; ++c) EXPECT_GE(owner_of(n, ranks, r, c), 0);
            }
        }
    }
}

TEST(CellDeal, EverySlotsPairsAndTheWholeFillShareOutEvenly) {
    for (int ranks = 2; ranks <= 8; ++ranks) {
        for (const int32_t n : {9, 64, 101}) {
            SCOPED_TRACE(testing::Message() << n << " slots, " << ranks << " processes");
            std::vector<int64_t> fill(ranks, 0);
            for (int32_t C = 0; C < n; ++C) {
                std::vector<int32_t> line(ranks, 0);
                for (int32_t a = 0; a < n; ++a) {
                    if (a == C) continue;
                    const CellPosition cell = fold_pair(a, C, n);
                    const int owner = owner_of(n, ranks, cell.row, cell.col);
                    ++line[owner];
                    if (a > C) ++fill[owner];
                }
                // The line runs through at most four stretches of consecutive cells.
                const auto [least, most] = std::minmax_element(line.begin(), line.end());
                EXPECT_LE(*most - *least, 4) << "slot " << C;
            }
            const auto [least, most] = std::minmax_element(fill.begin(), fill.end());
            EXPECT_LE(*most - *least, n);
        }
    }
}

// Every row filled once, and the rows of a group (consecutive in the order) read few
// sequences between them: those of two classes mod R, half of the second.
TEST(CellDeal, TheFillTakesRowsGroupedByTheSequencesTheyRead) {
    for (int ranks = 1; ranks <= 8; ++ranks) {
        for (const int32_t n : {1, 2, 9, 64, 101}) {
            SCOPED_TRACE(testing::Message() << n << " slots, " << ranks << " processes");
            const int32_t rows = score_matrix_rows(n);
            const std::vector<int32_t> order = fill_row_order(rows, ranks);
            std::vector<int32_t> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(static_cast<int32_t>(sorted.size()), rows);
            for (int32_t r = 0; r < rows; ++r) EXPECT_EQ(sorted[r], r);
            for (int p = 0; p < ranks; ++p) {
                const CellDeal deal = deal_cells(n, p, ranks);
                // The sequences of the pairs of the group's rows held here.
                std::set<int32_t> group_read;
                int32_t group = -1;
                for (const int32_t r : order) {
                    ASSERT_GE(r % ranks, group) << "row " << r << " apart from its group";
                    if (r % ranks != group) {
                        group = r % ranks;
                        group_read.clear();
                    }
                    for (int32_t c = 0; c < n; ++c) {
                        if (c == r || !deal.holds(r, c)) continue;
                        int32_t A = 0, B = 0;
                        unfold_cell(static_cast<uint16_t>(r), static_cast<uint16_t>(c), n, A, B);
                        group_read.insert(B);  // A is the row's own slot
                    }
                    EXPECT_LE(static_cast<int32_t>(group_read.size()), 3 * n / (2 * ranks) + 2);
                }
            }
        }
    }
}

// A merge visits only the slots of the classes partner_classes names: a pair held here
// outside them would never be rescored.
TEST(CellDeal, EveryPairHeldHereHasItsPartnerInANamedClass) {
    for (int ranks = 1; ranks <= 8; ++ranks) {
        for (const int32_t n : {2, 3, 9, 16, 101}) {
            SCOPED_TRACE(testing::Message() << n << " slots, " << ranks << " processes");
            for (int p = 0; p < ranks; ++p) {
                const CellDeal deal = deal_cells(n, p, ranks);
                for (int32_t s = 0; s < n; ++s) {
                    int32_t classes[2];
                    const int count = deal.partner_classes(s, classes);
                    for (int32_t a = 0; a < n; ++a) {
                        if (a == s) continue;
                        const CellPosition cell = fold_pair(a, s, n);
                        if (!deal.holds(cell.row, cell.col)) continue;
                        const bool named = classes[0] == a % ranks || (count == 2 && classes[1] == a % ranks);
                        EXPECT_TRUE(named) << "pair " << s << ", " << a;
                    }
                }
            }
        }
    }
}

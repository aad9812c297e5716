// Which process holds each cell of the folded score matrix, and where it keeps it.
//
// Cell (r, c) belongs to process (r + c) mod R. A merge of slots C < E rescores the
// pairs of C with every occupied slot a: cell (C, a) or (a, C), or their folds
// (n-1-C, n-1-a) and (n-1-a, n-1-C), whose row plus column steps by one as a does. So
// the searches of every merge, like those of the first fill, fall to the processes in
// turn, whichever slots are left, and no process waits for another's share of a row.
// Each process holds every R-th cell of every row, from the first of its own, side by
// side: ⌈n/R⌉ stored cells a row, the last of them beyond column n - 1 in some rows.
#pragma once

#include <cstdint>
#include <vector>

struct CellDeal {
    int32_t n = 0;
    int ranks = 1;
    int rank = 0;
    int32_t columns = 0;  // cells stored per row: ⌈n/R⌉

    bool holds(int32_t row, int32_t col) const { return (row + col) % ranks == rank; }
    // The first column of row `row` held here: the one with (row + col) mod R == rank.
    int32_t first_column(int32_t row) const { return modulo(rank - row); }
    // The column of the k-th cell of row `row` stored here (increasing with k).
    int32_t column_at(int32_t row, int32_t k) const { return k * ranks + first_column(row); }
    // The classes mod R of the slots a whose pair with slot s is held here: a + s ≡ rank
    // where the pair's lower slot lies in the first half of the slots (the cell is
    // (min, max)), 2n - 2 - a - s ≡ rank where both lie in the second (the fold). Writes
    // one or two classes, returns how many.
    int partner_classes(int32_t s, int32_t classes[2]) const {
        classes[0] = modulo(rank - s);
        classes[1] = modulo(2 * n - 2 - s - rank);
        return classes[1] == classes[0] ? 1 : 2;
    }
    int32_t modulo(int32_t value) const { return (value % ranks + ranks) % ranks; }
    // Where cell (row, col), held here, is stored.
    int64_t stored_index(int32_t row, int32_t col) const { return int64_t{row} * columns + col / ranks; }
};

// The deal of the cells of a matrix of n slots for process `rank` of `ranks`.
CellDeal deal_cells(int32_t n, int rank, int ranks);

// The rows 0 ... rows-1 in the order the fill takes them here: rows r and r + R hold
// the same columns, hence pairs with sequences of the same two classes mod R (j right
// of the diagonal, n-1-j left of it), so the rows are taken in groups of equal r mod R.
// The sequences a group's rows read, at most 3/(2R) of all, stay in the caches from
// one row to the next; in row order every row reads other classes, and R rows the whole
// input.
std::vector<int32_t> fill_row_order(int32_t rows, int ranks);

// Choosing the next pair to merge: the row bests of the packed score matrix and the
// choice among them. Two ways to keep the row bests, with the same result bit for bit:
// the full pass scans every row after every merge; the incremental refresh keeps each
// row's best and looks only at the cells a merge changed.
#pragma once

#include <cstdint>
#include <vector>

#include "cluster/score_matrix.h"
#include "cluster/slot_rows.h"

// Row-best pass: every row 0 ... n/2 scanned in parallel (static schedule, chunk 1).
void select_all_rows(int32_t n, const ScoreMatrix& matrix, RowBest* rowBest);

// The row-best pass over the rows first_row ... end_row - 1 only (in parallel, static
// schedule, chunk 1); the other rows are neither read nor written.
void select_rows(int32_t n, int32_t first_row, int32_t end_row, const ScoreMatrix& matrix,
                 RowBest* rowBest);

// A row's best as the refresh absorbs changed cells: best is the entry's score when it
// lies above the sentinel and the sentinel otherwise, col its column (0 with the
// sentinel).
struct RowState {
    float best;
    int32_t col;
};
RowState state_of_entry(const RowBest& entry);

// Absorbs the changed cell at col with score v into the state of a row whose other
// cells did not change since; false when the row must be scanned again.
bool absorb_cell(RowState& state, int32_t col, float v);

// The state of the part of a row made of the one cell at col with score v, and the
// best of two parts from their states: the higher score, ties to the lower column,
// nothing above the sentinel in either giving column 0. Parts may be combined in any
// order.
inline RowState cell_state(float v, int32_t col) {
    if (v > SENTINEL_SCORE) return {v, col};
    return {SENTINEL_SCORE, 0};
}
inline RowState better_state(const RowState& a, const RowState& b) {
    if (a.best > b.best) return a;
    if (b.best > a.best) return b;
    if (a.best == SENTINEL_SCORE) return {SENTINEL_SCORE, 0};
    return a.col < b.col ? a : b;
}

// The choice among some rows: the one whose entry scores highest, strictly above the
// sentinel, ties to the lower row; row -1 when none does (NaN never wins). Choices among
// parts of the rows may be combined in any order.
struct RowChoice {
    float score;
    int32_t row;
};
constexpr RowChoice NO_ROW_CHOSEN{SENTINEL_SCORE, -1};
inline RowChoice row_choice(const RowBest* rowBest, int32_t r) {
    if (rowBest[r].score > SENTINEL_SCORE) return {rowBest[r].score, r};
    return NO_ROW_CHOSEN;
}
inline RowChoice better_choice(const RowChoice& a, const RowChoice& b) {
    // Only choices above the sentinel carry a row, so NaN is never among them.
    if (b.row < 0) return a;
    if (a.row < 0 || b.score > a.score || (b.score == a.score && b.row < a.row)) return b;
    return a;
}

// The tool's holder leaves the cells of the pairs of emptied slots as they are (see
// merge_loop.h); the functions below read the matrix through `occupied`, as if those
// cells held the sentinel (their shift and flag as they stand), which is what the other
// holders write there.

// select_row_best's entry for row r of that matrix.
void select_live_row_best(int32_t r, int32_t n, const ScoreMatrix& matrix, const OccupiedSlots& occupied,
                          RowBest* rowBest);

// row_best_of_cell of that matrix.
RowBest live_row_best_of_cell(const ScoreMatrix& matrix, const OccupiedSlots& occupied, int32_t r, int32_t col);

// Whether row r holds the pairs (x, j > x) of slot C or of slot E: the rows that a merge
// of C and E changes throughout, which the refresh scans again.
bool row_holds_merged_slot(int32_t r, int32_t n, int32_t C, int32_t E);

// The fresh search results of the cells {x, C} that a row of slots x = slots[k]
// (slots_of_row) holds: of_slot[k], null where slot k is none or empty or its pair with
// C lies in C's row.
struct FreshCells {
    const ScoreEntry* of_slot[2];
};

// The refresh of one row that does not hold the merged slots' pairs, after the merge of
// C < E: brings entry r up to date from the cells of the row that the merge changed,
// {x, C} taken from `fresh` and {x, E} as the sentinel, without reading them. Reads
// row r alone, so it may run while other rows are being updated.
void absorb_fresh_cells(int32_t r, int32_t n, int32_t C, int32_t E, const FreshCells& fresh,
                        const ScoreMatrix& matrix, const OccupiedSlots& occupied, RowBest* rowBest);
// absorb_fresh_cells up to the scan of the whole row: false, and entry r as it was, when
// the row must be scanned again (select_live_row_best, or its pieces below).
bool absorb_fresh_cells_unless_scan(int32_t r, int32_t n, int32_t C, int32_t E, const FreshCells& fresh,
                                    const ScoreMatrix& matrix, const OccupiedSlots& occupied, RowBest* rowBest);

// The scan of select_live_row_best in pieces, which may run on any threads: a piece is a
// run of columns from ... to-1 of one half of row `row` (left: the cells of the pairs
// (j, n-1-row), j < row; otherwise those of (row, j > row)). The state of the row is the
// better_state of its pieces' states, in any order, and {SENTINEL_SCORE, 0} without
// pieces; set_live_row_best writes the entry from it.
struct RowPiece {
    int32_t row;
    bool left;
    int32_t from;
    int32_t to;
};
// Appends the pieces of one half of row r, piece_cells columns each but the last.
void add_half_pieces(int32_t r, int32_t n, bool left, int32_t piece_cells, std::vector<RowPiece>& pieces);
// The same for every half of row r whose slot is occupied.
void add_live_row_pieces(int32_t r, int32_t n, const OccupiedSlots& occupied, int32_t piece_cells,
                         std::vector<RowPiece>& pieces);
RowState scanned_piece_state(const ScoreMatrix& matrix, const OccupiedSlots& occupied, const RowPiece& piece);
void set_live_row_best(int32_t r, const ScoreMatrix& matrix, const OccupiedSlots& occupied, const RowState& best,
                       RowBest* rowBest);

// The refresh of a row that holds the pairs (x, j > x) of slot C or of slot E, from its
// entry as it was before the merge: the cells of C's pairs are scanned, E's count as the
// sentinel, and the cells of the row's other slot are scanned only when the entry lay
// among C's or E's cells or the absorption of its changed cells needs it. With
// `cluster_cells`, the best of C's cells as the update found it from its searches'
// results, C's cells are not read at all.
void refresh_merged_row(int32_t r, int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                        const OccupiedSlots& occupied, const RowState* cluster_cells, RowBest* rowBest);
// refresh_merged_row in parts, so that the halves it scans may be scanned in pieces on
// any threads: the plan says which halves of row r must be scanned (scan[0] the left
// one, scan[1] the right) and the best of the rest of the row; finish_merged_row writes
// the entry from the plan and the states of the scanned halves (scanned[k] read only
// where scan[k]).
struct MergedRowPlan {
    RowState known;
    bool scan[2];
};
MergedRowPlan plan_merged_row(int32_t r, int32_t n, int32_t C, int32_t E, const ScoreMatrix& matrix,
                              const OccupiedSlots& occupied, const RowState* cluster_cells, const RowBest* rowBest);
void finish_merged_row(int32_t r, const ScoreMatrix& matrix, const OccupiedSlots& occupied, const MergedRowPlan& plan,
                       const RowState scanned[2], RowBest* rowBest);

// Among the rows numbered in `rows` (increasing), the one whose entry scores highest,
// strictly above the sentinel, ties to the lower row; -1 when no entry does. NaN never
// wins.
template <typename RowNumbers>
int32_t choose_row_among(const RowBest* rowBest, const RowNumbers& rows) {
    float best = SENTINEL_SCORE;
    int32_t chosen = -1;
    for (const int32_t r : rows) {
        // Strictly greater: equal scores keep the lower row, NaN never wins.
        if (rowBest[r].score > best) {
            best = rowBest[r].score;
            chosen = r;
        }
    }
    return chosen;
}

// The rows 0 ... count-1 as a range (clang 14 cannot compile the standard library's
// std::views::iota of GCC 12, and the fuzz build uses clang).
struct FirstRows {
    int32_t count;
    struct Iterator {
        int32_t row;
        int32_t operator*() const { return row; }
        Iterator& operator++() {
            ++row;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return row != other.row; }
    };
    Iterator begin() const { return {0}; }
    Iterator end() const { return {count}; }
};

// The same over the rows 0 ... rows-1.
inline int32_t choose_row(const RowBest* rowBest, int32_t rows) {
    return choose_row_among(rowBest, FirstRows{rows > 0 ? rows : 0});
}

// The packed score matrix: one cell for every unordered pair of slots, the triangle of
// n(n-1)/2 pairs folded into n/2 + 1 rows of n cells, and the four kernels that work on it.
//
// A cell is a ScoreEntry, kept in one 64-byte line with nine cells beside it: the line
// holds ten scores and then the ten cells' shift and mirrored flag packed in 16 bits
// (shift times two plus the flag; every search's shift lies within +-1025, its flag is
// 0 or 1, so the packing is exact). Writing or reading a whole cell, as the line update
// and the row-best refresh do n cells apart, touches one line; a row scan reads the
// scores of each line, ten floats side by side. 6.4 bytes a cell: the matrix for 65535
// sequences (13.7 GB) fits beside the pools on a 24 GB machine.
#pragma once

#include <cstdint>

#include "compare/search_track.h"
#include "compare/shift_range.h"
#include "compare/shift_search.h"
#include "core/records.h"

constexpr int32_t CELLS_PER_LINE = 10;
constexpr int32_t CELL_LINE_BYTES = 64;

struct alignas(CELL_LINE_BYTES) CellLine {
    float score[CELLS_PER_LINE];
    uint16_t placement[CELLS_PER_LINE];  // shift * 2 + mirrored
    uint8_t unused[CELL_LINE_BYTES - CELLS_PER_LINE * (sizeof(float) + sizeof(uint16_t))];
};
static_assert(sizeof(CellLine) == CELL_LINE_BYTES, "a cell line is one cache line");
static_assert(2 * FARTHEST_DISTINCT_SHIFT + 1 <= INT16_MAX, "a shift and its flag fit 16 bits");

// Cells are addressed by their index in the whole matrix, cell (r, c) being r*n + c;
// a matrix that holds a part of the rows (a process's block) starts at cell `origin`.
struct ScoreMatrix {
    int32_t n = 0;        // slots; rows 0 ... n/2, columns 0 ... n-1
    int64_t cells = 0;    // cells held: (n/2 + 1) * n for the whole matrix, 0 for n <= 0
    int64_t origin = 0;   // the index of the first cell held
    CellLine* lines = nullptr;
    void* block = nullptr;  // the allocation the lines live in
};

struct CellPosition {
    int32_t row;
    int32_t col;
};

// Rows of the matrix and entries of the row-best array: n/2 + 1, none for n <= 0.
int32_t score_matrix_rows(int32_t n);
// (n/2 + 1) * n cells, none for n <= 0.
int64_t score_matrix_cells(int32_t n);

// The bytes requested for `rows` rows of n cells: their lines and one more, which lets
// the first line start on a line boundary of the zero-filled block.
int64_t score_rows_bytes(int32_t n, int32_t rows);

// Allocates the zero-filled matrix for n slots in one block, or ends the process with
// "Error allocating %zu bytes for scores memory!" and the bytes requested.
ScoreMatrix allocate_score_matrix(int32_t n);
// The same for `rows` rows of n cells: a part of the matrix (cells counts only those),
// addressed from cell 0 until its origin is set.
ScoreMatrix allocate_score_rows(int32_t n, int32_t rows);
void release_score_matrix(ScoreMatrix& matrix);

// Asks for huge pages on a large block that is touched far apart.
void advise_huge_pages(void* memory, int64_t bytes);

inline int64_t cell_index(int32_t n, int32_t row, int32_t col) {
    return int64_t{row} * n + col;
}

// The cell of the pair of slots x and y. For x == y it gives that slot's diagonal cell.
inline CellPosition fold_pair(int32_t x, int32_t y, int32_t n) {
    const int32_t i = x < y ? x : y;
    const int32_t j = x < y ? y : x;
    if (i < n / 2) return {i, j};
    return {n - 1 - i, n - 1 - j};
}

// The slots A < B of the pair stored in cell (row, col); row and column are compared as
// the unsigned 16-bit values of a RowBest.
inline void unfold_cell(uint16_t row, uint16_t col, int32_t n, int32_t& A, int32_t& B) {
    if (row <= col) {
        A = row;
        B = col;
    } else {
        A = n - 1 - row;
        B = n - 1 - col;
    }
}

// The line of cell `index` and the cell's place in it.
struct CellSlot {
    CellLine* line;
    int32_t at;
};
inline CellSlot cell_slot(const ScoreMatrix& matrix, int64_t index) {
    // Fewer than 2^31 cells (32768 rows of 65535 at most): an unsigned 32-bit division,
    // one multiplication.
    const uint32_t held = static_cast<uint32_t>(index - matrix.origin);
    const uint32_t line = held / CELLS_PER_LINE;
    return {matrix.lines + line, static_cast<int32_t>(held - line * CELLS_PER_LINE)};
}

inline float cell_score(const ScoreMatrix& matrix, int64_t index) {
    const CellSlot cell = cell_slot(matrix, index);
    return cell.line->score[cell.at];
}

inline void set_cell_score(ScoreMatrix& matrix, int64_t index, float score) {
    const CellSlot cell = cell_slot(matrix, index);
    cell.line->score[cell.at] = score;
}

// A cell's shift and mirrored flag as its line packs them. The entry's shift lies within
// +-FARTHEST_DISTINCT_SHIFT and its mirrored flag is 0 or 1, as every search gives them.
inline uint16_t packed_placement(const ScoreEntry& entry) {
    return static_cast<uint16_t>(entry.shift * 2 + (entry.mirrored & 1));
}
inline ScoreEntry unpacked_entry(float score, uint16_t placement) {
    return ScoreEntry{score, static_cast<int16_t>(static_cast<int16_t>(placement) >> 1),
                      static_cast<uint8_t>(placement & 1)};
}

// The entry as the matrix keeps it: what read_cell gives after write_cell.
inline ScoreEntry stored_entry(const ScoreEntry& entry) { return unpacked_entry(entry.score, packed_placement(entry)); }

inline ScoreEntry read_cell(const ScoreMatrix& matrix, int64_t index) {
    const CellSlot cell = cell_slot(matrix, index);
    return unpacked_entry(cell.line->score[cell.at], cell.line->placement[cell.at]);
}

inline void write_cell(const CellSlot& cell, const ScoreEntry& entry) {
    cell.line->score[cell.at] = entry.score;
    cell.line->placement[cell.at] = packed_placement(entry);
}

inline void write_cell(ScoreMatrix& matrix, int64_t index, const ScoreEntry& entry) {
    write_cell(cell_slot(matrix, index), entry);
}

// The greatest score of the cells from ... to - 1, and start, NaN skipped (either zero
// may come out of +0 and -0); and the first of those cells whose score equals M, or
// `to` when none does.
float greatest_cell_score(const ScoreMatrix& matrix, int64_t from, int64_t to, float start);
int64_t first_cell_scoring(const ScoreMatrix& matrix, int64_t from, int64_t to, float M);

// The same over the cells whose byte of `live` is not 0 (live[k] for cell from + k),
// every other cell taken as the sentinel whatever it holds.
float greatest_live_cell_score(const ScoreMatrix& matrix, int64_t from, int64_t to, const uint8_t* live,
                               float start);
int64_t first_live_cell_scoring(const ScoreMatrix& matrix, int64_t from, int64_t to, const uint8_t* live,
                                float M);

// The pools a best shift search reads, and the dense views of their tracks when the
// run keeps them (without, the searches read the records).
using SearchPools = SearchTracks;

// Sets the score of cell (i, j) to the sentinel; nothing unless i <= n/2 and j < n.
void bestscore_wipe_kernel(int32_t i, int32_t j, int32_t n, ScoreMatrix& matrix);

// Best shift search of Sequence records i (first) and j (second) into the cell of the
// pair; nothing unless i < j < n. Slots are Sequence records only before the first merge.
void bestscore_cube_kernel(int32_t i, int32_t j, int32_t n, const SearchPools& pools,
                           ScoreMatrix& matrix, const SearchSettings& settings);

// Entry i of the row-best array from a scan of row i: the highest score above the
// sentinel, ties to the lowest column, the diagonal skipped; a row with no such score
// gives column 0. Nothing unless i <= n/2.
void bestscore_select_kernel(int32_t i, int32_t n, const ScoreMatrix& matrix, RowBest* rowBest);

// bestscore_select_kernel's entry, bit for bit, from a vectorised scan: the greatest
// score first, then its first column.
void select_row_best(int32_t i, int32_t n, const ScoreMatrix& matrix, RowBest* rowBest);

// After the pair C < E merged into slot C (slt already updated): the pair {a, E} gets the
// sentinel, the pair {a, C} a fresh search when slot a is occupied and not C or E, else
// the sentinel. Nothing unless a < n.
void bestscore_line_kernel(int32_t a, int32_t n, int32_t C, int32_t E, const int32_t* slt,
                           const SearchPools& pools, ScoreMatrix& matrix,
                           const SearchSettings& settings);

// What bestscore_line_kernel does for slot a, planned before any of it is done: the
// cells that get the sentinel, and the search it makes (the pair of Sequence records
// and its cell), when `search_needed`. The writes of different slots touch different
// cells, so a caller may plan several slots, search, then write.
struct LineUpdate {
    int sentinels = 0;
    int64_t sentinel_cells[2] = {};
    bool search_needed = false;
    SequencePair pair{};
    int64_t search_cell = 0;
};
LineUpdate plan_line_update(int32_t a, int32_t n, int32_t C, int32_t E, const int32_t* slt);
void write_sentinels(const LineUpdate& plan, ScoreMatrix& matrix);

// bestscore_cube_kernel of every pair (i, j), j = i+1 ... n-1: row i of the fill, its
// searches made several at a time.
void bestscore_row_kernel(int32_t i, int32_t n, const SearchPools& pools, ScoreMatrix& matrix,
                          const SearchSettings& settings);

// Searches of pairs of Sequence records into cells, gathered and made several at a time
// (bestScores): add() searches what it holds once it is full, flush() the rest.
// Nothing is written to the matrix before the search that fills the cell.
constexpr int32_t CELLS_PER_SEARCH_CALL = 128;
class CellSearches {
public:
    CellSearches(const SearchPools& pools, ScoreMatrix& matrix, const SearchSettings& settings)
        : pools_(pools), matrix_(matrix), settings_(settings) {}
    CellSearches(const CellSearches&) = delete;
    CellSearches& operator=(const CellSearches&) = delete;

    void add(SequencePair pair, int64_t cell) {
        pairs_[count_] = pair;
        cells_[count_++] = cell;
        if (count_ == CELLS_PER_SEARCH_CALL) flush();
    }
    void flush();

private:
    const SearchPools& pools_;
    ScoreMatrix& matrix_;
    const SearchSettings& settings_;
    SequencePair pairs_[CELLS_PER_SEARCH_CALL];
    int64_t cells_[CELLS_PER_SEARCH_CALL];
    int32_t count_ = 0;
};

// The best shift search of Sequence records first and second into cell `index`, through
// a local entry: the cell's fields are packed.
void search_into_cell(const SearchPools& pools, ScoreMatrix& matrix, int64_t index,
                      int32_t first, int32_t second, const SearchSettings& settings);

// Fills a RowBest with the contents and position of cell (row, col).
RowBest row_best_of_cell(const ScoreMatrix& matrix, int32_t row, int32_t col);

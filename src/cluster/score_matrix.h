// The packed score matrix: one cell for every unordered pair of slots, the triangle of
// n(n-1)/2 pairs folded into n/2 + 1 rows of n cells, and the four kernels that work on it.
//
// A cell is a ScoreEntry, stored as three parallel arrays (score, shift, mirrored) in
// one block: 7 bytes a cell instead of the record's 8 with its padding byte, so that the
// matrix for 65535 sequences (15.0 GB) fits beside the pools on a 24 GB machine, and a
// row scan reads only the scores. Every field of every cell is kept exactly.
#pragma once

#include <cstdint>

#include "compare/search_track.h"
#include "compare/shift_search.h"
#include "core/records.h"

struct ScoreMatrix {
    int32_t n = 0;        // slots; rows 0 ... n/2, columns 0 ... n-1
    int64_t cells = 0;    // (n/2 + 1) * n, 0 for n <= 0
    float* score = nullptr;
    int16_t* shift = nullptr;
    uint8_t* mirrored = nullptr;
    void* block = nullptr;  // the one allocation the three arrays live in
};

struct CellPosition {
    int32_t row;
    int32_t col;
};

constexpr int64_t SCORE_MATRIX_CELL_BYTES = sizeof(float) + sizeof(int16_t) + sizeof(uint8_t);

// Rows of the matrix and entries of the row-best array: n/2 + 1, none for n <= 0.
int32_t score_matrix_rows(int32_t n);
// (n/2 + 1) * n cells, none for n <= 0.
int64_t score_matrix_cells(int32_t n);

// Allocates the zero-filled matrix for n slots in one block, or ends the process with
// "Error allocating %zu bytes for scores memory!" and the bytes requested.
ScoreMatrix allocate_score_matrix(int32_t n);
// The same for `rows` rows of n cells: a part of the matrix (cells counts only those).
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

inline ScoreEntry read_cell(const ScoreMatrix& matrix, int64_t index) {
    return ScoreEntry{matrix.score[index], matrix.shift[index], matrix.mirrored[index]};
}

inline void write_cell(ScoreMatrix& matrix, int64_t index, const ScoreEntry& entry) {
    matrix.score[index] = entry.score;
    matrix.shift[index] = entry.shift;
    matrix.mirrored[index] = entry.mirrored;
}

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
// a local entry: the cell's fields live in separate arrays.
void search_into_cell(const SearchPools& pools, ScoreMatrix& matrix, int64_t index,
                      int32_t first, int32_t second, const SearchSettings& settings);

// Fills a RowBest with the contents and position of cell (row, col).
RowBest row_best_of_cell(const ScoreMatrix& matrix, int32_t row, int32_t col);

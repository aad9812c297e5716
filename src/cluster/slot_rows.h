// Where the slots' pairs lie in the folded score matrix, and which slots are occupied:
// the helpers that the merge loop, its row-best refresh and the MPI run's row deal
// share. Row r holds the pairs (x, j > x) of the slots x = r (right of the diagonal)
// and x = n-1-r (left of it).
#pragma once

#include <cstdint>

#include "core/state.h"

// The row that holds the pairs (x, j > x) of slot x.
inline int32_t row_of_slot(int32_t x, int32_t n) { return x < n / 2 ? x : n - 1 - x; }

// The slots whose pairs (x, j > x) row r holds: slots[0] = r right of the diagonal,
// slots[1] = n-1-r left of it; -1 where there is none.
inline void slots_of_row(int32_t r, int32_t n, int32_t slots[2]) {
    slots[0] = r < n / 2 ? r : -1;
    slots[1] = (n - 1 - r >= n / 2 && n - 1 - r != slots[0]) ? n - 1 - r : -1;
}

// Whether slot x (-1 for none) holds a Sequence.
inline bool slot_occupied(int32_t x) { return x >= 0 && slt[x] != -1; }

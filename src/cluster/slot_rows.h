// Where the slots' pairs lie in the folded score matrix, and which slots are occupied:
// the helpers that the merge loop, its row-best refresh and the MPI run's row deal
// share. Row r holds the pairs (x, j > x) of the slots x = r (right of the diagonal)
// and x = n-1-r (left of it).
#pragma once

#include <cstdint>
#include <vector>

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

// Which slots hold a Sequence, kept as bytes that a row scan reads beside the scores:
// in_right[j] for slot j (column j right of a row's diagonal holds a pair with slot j)
// and in_left[j] for slot n-1-j (column j left of it holds a pair with slot n-1-j). A
// slot emptied by a merge stays empty for good, so the cells of its pairs need no
// sentinel written: whoever reads them with this mask takes them as the sentinel.
class OccupiedSlots {
public:
    explicit OccupiedSlots(int32_t n) : n_(n), in_right_(n > 0 ? n : 0, 1), in_left_(n > 0 ? n : 0, 1) {}
    void empty(int32_t x) {
        in_right_[x] = 0;
        in_left_[n_ - 1 - x] = 0;
    }
    // Whether slot x (-1 for none) holds a Sequence.
    bool holds(int32_t x) const { return x >= 0 && in_right_[x] != 0; }
    const uint8_t* in_right() const { return in_right_.data(); }
    const uint8_t* in_left() const { return in_left_.data(); }

private:
    int32_t n_;
    std::vector<uint8_t> in_right_;
    std::vector<uint8_t> in_left_;
};

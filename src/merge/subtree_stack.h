// The pending Sequences of a depth-first walk over a subtree, in a fixed buffer.
// Trees can be a chain of 65534 levels, too deep for recursion; a walk that pushes each
// Sequence at most once never holds more than the pool's 2 * MAX_SEQUENCES records.
#pragma once

#include <cstdint>

#include "core/records.h"

struct SubtreeEntry {
    int32_t position;  // in sequence_mem
    uint32_t offset;   // alignmentshift move owed to it, wrapping like 32-bit addition
};

struct SubtreeStack {
    SubtreeEntry entries[2 * MAX_SEQUENCES];
    int32_t size = 0;

    bool empty() const { return size == 0; }
    void push(int32_t position, uint32_t offset);
    SubtreeEntry pop() { return entries[--size]; }
};

// Adds delta to a Sequence's alignmentshift, wrapping as 32-bit arithmetic does: the sum of
// the moves a Sequence receives is then the same in any order.
inline void add_alignmentshift(Sequence& s, uint32_t delta) {
    s.alignmentshift = static_cast<int32_t>(static_cast<uint32_t>(s.alignmentshift) + delta);
}

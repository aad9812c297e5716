#include "merge/deferred_placement.h"

#include <algorithm>

#include "core/fatal.h"
#include "core/run_state.h"
#include "core/state.h"
#include "merge/alignment.h"
#include "merge/mirroring.h"
#include "merge/subtree_stack.h"

namespace {

constexpr int32_t POOL_CAPACITY = 2 * MAX_SEQUENCES;

enum Record : uint8_t { none = 0, placed = 1, placed_second_mirrored = 2 };

// What a Sequence is owed by the merges above it: the sum of the moves (wrapping like
// 32-bit addition, so the order of the moves does not matter) and the number of times its
// subtree was mirrored.
struct Owed {
    uint32_t move;
    uint32_t mirrorings;
};

uint8_t records[POOL_CAPACITY];
Owed owed[POOL_CAPACITY];
int32_t recorded = 0;
[[maybe_unused]] const bool registered = register_run_state("merge/deferred_placement: the recorded merges", [] {
    std::fill(records, records + POOL_CAPACITY, uint8_t{none});
    recorded = 0;
});

// The flag after `times` logical negations.
uint8_t toggled(uint8_t flag, uint32_t times) {
    if (times == 0) return flag;
    return ((flag != 0) != ((times & 1) != 0)) ? 1 : 0;
}

// The moves of the cluster X's children from `times` mirrorings of X's subtree, with X's
// flag as it was before them. The mirrorings toggle the flag in turn, the first to the
// negation of `flag`, and each moves the children by the realignment for the new flag.
ChildMoves moves_of_mirrorings(const Sequence& X, uint8_t flag, uint32_t times) {
    if (times == 0) return {0, 0};
    const bool first_now_mirrored = flag == 0;
    const ChildMoves first = realign_moves(X, first_now_mirrored);
    const ChildMoves second = realign_moves(X, !first_now_mirrored);
    const uint32_t pairs = times / 2;
    const uint32_t odd = times & 1;
    const auto sum = [&](int64_t a, int64_t b) {
        return static_cast<uint32_t>(a) * odd + (static_cast<uint32_t>(a) + static_cast<uint32_t>(b)) * pairs;
    };
    return {sum(first.first, second.first), sum(first.second, second.second)};
}

// Hands down to X's children what X is owed, their share of X's mirrorings and, when X's
// merge was recorded, their places in X's frame and the mirroring of the second child.
void hand_down(const Sequence& X, Owed mine) {
    const ChildMoves mirrorings = moves_of_mirrorings(X, X.mirrored, mine.mirrorings);
    const uint8_t record = records[X.index];
    const FrameOffsets frame = record != none ? frame_offsets(X.shift, X.cutstart) : FrameOffsets{0, 0};
    const uint32_t second_mirrored = record == placed_second_mirrored ? 1 : 0;
    owed[X.ss1] = {mine.move + static_cast<uint32_t>(mirrorings.first) + static_cast<uint32_t>(frame.first),
                   mine.mirrorings};
    owed[X.ss2] = {mine.move + static_cast<uint32_t>(mirrorings.second) + static_cast<uint32_t>(frame.second),
                   mine.mirrorings + second_mirrored};
}

}  // namespace

void defer_placement(const Sequence& K, uint8_t m) {
    if (K.index < 0 || K.index >= POOL_CAPACITY) fatal("Error: cluster %d lies outside the pool\n", K.index);
    records[K.index] = m ? placed_second_mirrored : placed;
    ++recorded;
}

bool placements_deferred() { return recorded > 0; }

void resolve_deferred_placements() {
    if (recorded == 0) return;
    const int32_t count = std::min(sequence_mem_offset, POOL_CAPACITY);
    std::fill(owed, owed + count, Owed{0, 0});
    // A cluster lies after its children in the pool: from the last position down, every
    // Sequence has received all it is owed before it hands anything down.
    for (int32_t p = count - 1; p >= 0; --p) {
        Sequence& s = sequence_mem[p];
        const Owed mine = owed[p];
        if (s.ss1 != -1 && s.ss2 != -1) hand_down(s, mine);  // reads the flag before it changes
        add_alignmentshift(s, mine.move);
        s.mirrored = toggled(s.mirrored, mine.mirrorings);
        records[p] = none;
    }
    recorded = 0;
}

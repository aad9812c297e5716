/*
 * Moves a whole cluster tree by one delta, using an explicit stack instead of recursion, and
 * computes the offsets that place two merged children in one frame.
 */
#include "merge/alignment.h"

#include "core/fatal.h"
#include "core/run_state.h"
#include "core/state.h"
#include "merge/subtree_stack.h"

namespace {

SubtreeStack pending;
[[maybe_unused]] const bool registered =
    register_run_state("merge/alignment: the subtree walk's stack", [] { pending.size = 0; });

[[noreturn]] void fail_missing_child() {
    fatal("Error in call to addAlignmentshiftSubtree, s->ss1 == -1 || s->ss2 == -1 \n");
}

}  // namespace

void addAlignmentshiftSubtree(Sequence& s, int delta) {
    const uint32_t move = static_cast<uint32_t>(delta);
    add_alignmentshift(s, move);
    // A leaf passed in is fatal, whereas one met further down just ends its branch.
    if (s.ss1 == -1 || s.ss2 == -1) fail_missing_child();
    pending.size = 0;
    pending.push(s.ss1, move);
    pending.push(s.ss2, move);
    while (!pending.empty()) {
        Sequence& child = sequence_mem[pending.pop().position];
        add_alignmentshift(child, move);
        if (child.ss1 == -1) continue;  // a leaf
        if (child.ss2 == -1) fail_missing_child();
        pending.push(child.ss2, move);
        pending.push(child.ss1, move);
    }
}

// Position q of the second child lies at q - s of the first. With cutstart 1, s = 3 gives {2, -1}
// and s = -3 gives {-1, 2}.
FrameOffsets frame_offsets(int s, int cutstart) {
    // The cluster's position 0 is the first child's position min(0, -s) + cutstart.
    if (s > 0) return {s - cutstart, -cutstart};
    return {-cutstart, -s - cutstart};
}

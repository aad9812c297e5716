#include "merge/mirroring.h"

#include <cstring>

#include "core/run_state.h"
#include "core/state.h"
#include "merge/alignment.h"
#include "merge/subtree_stack.h"

namespace {

SubtreeStack flags_pending;
SubtreeStack realign_pending;
[[maybe_unused]] const bool registered = register_run_state("merge/mirroring: the subtree walks' stacks", [] {
    flags_pending.size = 0;
    realign_pending.size = 0;
});

void toggle_flag(Sequence& s) { s.mirrored = s.mirrored ? 0 : 1; }

// trk_len of the first track of the Sequence at `position`; a run without tracks has none.
int64_t first_track_length(int32_t position) {
    if (trackcount < 1) return 0;
    return track_mem[static_cast<int64_t>(position) * trackcount].trk_len;
}

// A child of a realigned cluster, owed `offset` in total: the sum of its own move and the
// moves of every cluster between it and the top, each of which shifts its whole subtree.
void realign_child(int32_t position, uint32_t offset) {
    Sequence& child = sequence_mem[position];
    if (child.ss1 == -1) {  // a leaf: moved, then its flags toggled
        add_alignmentshift(child, offset);
        mirrored(child);
        return;
    }
    if (child.ss2 == -1) addAlignmentshiftSubtree(child, static_cast<int>(offset));  // fatal
    realign_pending.push(position, offset);
}

void realign_children(const Sequence& X, uint32_t offset) {
    const ChildMoves moves = realign_moves(X, X.mirrored != 0);
    realign_child(X.ss2, offset + static_cast<uint32_t>(moves.second));
    realign_child(X.ss1, offset + static_cast<uint32_t>(moves.first));
}

}  // namespace

// At X's merge the children sat at f1 and f2; reversing X (length L) carries a child of
// length Lc from f to L - Lc - f. Mirroring with a shift above 0 moves the first child one
// further than that, while unmirroring moves it back by the plain amount: the +1 is kept
// on purpose.
ChildMoves realign_moves(const Sequence& X, bool now_mirrored) {
    const int64_t L = first_track_length(X.index);
    const int64_t L1 = first_track_length(X.ss1);
    const int64_t L2 = first_track_length(X.ss2);
    const int64_t a = X.shift;
    const int64_t c = X.cutstart;
    if (now_mirrored) {
        if (a > 0) return {L - L1 + 2 * c - 2 * a + 1, L - L2 + 2 * c};
        return {L - L1 + 2 * c, L - L2 + 2 * c + 2 * a};
    }
    if (a > 0) return {-(L - L1 + 2 * c) + 2 * a, -(L - L2 + 2 * c)};
    return {-(L - L1 + 2 * c), -(L - L2 + 2 * c) - 2 * a};
}

void mirrorTrack(Track& dst, const Track& src) {
    dst.active = src.active;
    dst.avg = src.avg;
    dst.sum = src.sum;
    dst.min = src.min;
    dst.max = src.max;
    dst.deviation = src.deviation;
    std::memcpy(dst.name, src.name, TRACK_NAME_BYTES);
    dst.trk_len = src.trk_len;
    dst.weight_len = src.weight_len;
    std::memset(dst.trk, 0, sizeof dst.trk);
    std::memset(dst.weight, 0, sizeof dst.weight);
    // trk_len, not weight_len, bounds the reversal of both arrays.
    const int n = src.trk_len;
    for (int k = 0; k < n; ++k) {
        dst.trk[k] = src.trk[n - 1 - k];
        dst.weight[k] = src.weight[n - 1 - k];
    }
}

void mirrored(Sequence& s) {
    toggle_flag(s);
    flags_pending.size = 0;
    if (s.ss2 != -1) flags_pending.push(s.ss2, 0);
    if (s.ss1 != -1) flags_pending.push(s.ss1, 0);
    while (!flags_pending.empty()) {
        Sequence& below = sequence_mem[flags_pending.pop().position];
        toggle_flag(below);
        if (below.ss2 != -1) flags_pending.push(below.ss2, 0);
        if (below.ss1 != -1) flags_pending.push(below.ss1, 0);
    }
}

void mirror_realign(Sequence& X) {
    toggle_flag(X);
    if (X.ss1 == -1 || X.ss2 == -1) return;  // a leaf: the toggle alone
    // The moves depend on no alignmentshift, so each Sequence takes the sum owed to it in
    // one pre-order walk instead of a subtree move per level.
    realign_pending.size = 0;
    realign_children(X, 0);
    while (!realign_pending.empty()) {
        const SubtreeEntry entry = realign_pending.pop();
        Sequence& cluster = sequence_mem[entry.position];
        add_alignmentshift(cluster, entry.offset);
        toggle_flag(cluster);
        realign_children(cluster, entry.offset);
    }
}

// Mirrored (reversed) copies of tracks, and the mirroring of subtrees in the bookkeeping.
// A Sequence's mirrored flag says its tracks lie reversed in the frame above it; every
// mirroring of a subtree toggles each member's flag once (logical negation).
#pragma once

#include <cstdint>

#include "core/records.h"

// Writes the reversed copy of src into the whole of dst: the first trk_len values and
// weights reversed, every other slot 0; flags, lengths, statistics and name copied.
void mirrorTrack(Track& dst, const Track& src);

// Toggles the mirrored flag of s and of every Sequence below it; nothing moves.
void mirrored(Sequence& s);

// Mirrors X's subtree: toggles every flag in it and moves the alignmentshift of every
// Sequence below X so that it fits X's reversal. X's own alignmentshift stays.
void mirror_realign(Sequence& X);

// The moves of the two children of the cluster X when X's flag has just been toggled and
// X is now mirrored (now_mirrored) or unmirrored; they depend on X's shift and cutstart and
// on the lengths of the first tracks, never on an alignmentshift.
struct ChildMoves {
    int64_t first;
    int64_t second;
};
ChildMoves realign_moves(const Sequence& X, bool now_mirrored);

// Placing whole subtrees in the cluster frame. A Sequence whose ss1 is -1 is a leaf;
// callers move a leaf by adding to its alignmentshift themselves.
#pragma once

#include "core/records.h"

// Adds delta to the alignmentshift of the cluster s and of every Sequence below it, each
// exactly once. A cluster in the subtree that lacks a child is fatal.
void addAlignmentshiftSubtree(Sequence& s, int delta);

// Where a merge at shift s that trimmed cutstart positions at the start places its two
// children in the new cluster's frame: position p of the first lies at p + first, position
// q of the second (of its mirrored copies after a mirrored merge) at q + second.
struct FrameOffsets {
    int first;
    int second;
};
FrameOffsets frame_offsets(int s, int cutstart);

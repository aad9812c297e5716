// Placing whole subtrees in the cluster frame. A Sequence whose ss1 is -1 is a leaf;
// callers move a leaf by adding to its alignmentshift themselves.
#pragma once

#include "core/records.h"

// Adds delta to the alignmentshift of the cluster s and of every Sequence below it, each
// exactly once. A cluster in the subtree that lacks a child is fatal.
void addAlignmentshiftSubtree(Sequence& s, int delta);

// The subtree bookkeeping of the merges, recorded per merge and applied once. Walking both
// subtrees at every merge costs the size of the subtrees, which grows with the tree; a
// merge that only records its placement costs O(1), and one pass over the pool, from the
// last cluster down, then gives every Sequence exactly the alignmentshift and mirrored
// flag the walks of merge() would have given it.
//
// Nothing reads an alignmentshift or a mirrored flag while the merges go on (the track
// merges, the searches and the matrix read neither), so the run resolves after its last
// merge, before anything writes or hands out the result.
#pragma once

#include <cstdint>

#include "core/records.h"

// Records that the two children of the cluster K are to be placed in K's frame at K's
// shift and cutstart (set already) and, for a mirrored pair (m non-zero), that K's second
// child's subtree is to be mirrored first. K's children may be linked afterwards.
void defer_placement(const Sequence& K, uint8_t m);

// Whether a placement waits to be resolved.
bool placements_deferred();

// Applies every recorded placement to the Sequences of the pool and forgets the records.
// Every cluster above a recorded one must be recorded too (a walked merge above a recorded
// one would have read flags not yet toggled); clusters below may have been walked. Reads
// each cluster's children, shift, cutstart and the length of its first track.
void resolve_deferred_placements();

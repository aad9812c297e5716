// Merging two sequences into a new cluster.
#pragma once

#include <cstdint>

#include "core/records.h"

// Builds the trackcount tracks of the fresh cluster K from S1's tracks and S2's tracks
// (S2's mirrored copies when m is non-zero) at shift s, writes their mirrored copies when
// usemirroring is set, mirrors S2's subtree for a mirrored pair, records shift, cutstart
// and cutend on K (those of the last track) and moves both subtrees into K's frame.
// K's tracks must be the next records of the Track pool. The caller links K's children.
void merge(Sequence& K, Sequence& S1, Sequence& S2, int s, uint8_t m);

// The same merge of the tracks, with the mirroring of S2's subtree and the moves of both
// subtrees recorded on K instead of walked: no alignmentshift or mirrored flag changes
// until resolve_deferred_placements() (merge/deferred_placement.h) applies them all.
// Costs the track merges alone, whatever the size of the subtrees.
void merge_deferring_placement(Sequence& K, const Sequence& S1, const Sequence& S2, int s, uint8_t m);

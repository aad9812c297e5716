#include "merge/sequence_merge.h"

#include "core/state.h"
#include "merge/alignment.h"
#include "merge/deferred_placement.h"
#include "merge/mirroring.h"
#include "merge/subtree_stack.h"
#include "merge/track_merge.h"

namespace {

int64_t track_position(const Sequence& sequence, int t) {
    return static_cast<int64_t>(sequence.index) * trackcount + t;
}

// Moves a child and its whole subtree into the new cluster's frame.
void place_in_frame(Sequence& child, int offset) {
    if (child.ss1 == -1) {
        add_alignmentshift(child, static_cast<uint32_t>(offset));
    } else {
        addAlignmentshiftSubtree(child, offset);
    }
}

// K's tracks and their mirrored copies, and K's shift and trimming.
void merge_tracks(Sequence& K, const Sequence& S1, const Sequence& S2, int s, uint8_t m) {
    const Track* secondSource = m ? mirror_track_mem : track_mem;
    int cutstart = 0;
    int cutend = 0;
    for (int t = 0; t < trackcount; ++t) {
        init_track();  // hands out K's track t, by the order the pool gives records
        Track& dst = track_mem[track_position(K, t)];
        // The counts are overwritten by every track: K keeps those of the last one.
        mergeTrack(dst, track_mem[track_position(S1, t)], secondSource[track_position(S2, t)], s,
                   cutstart, cutend);
        if (usemirroring) mirrorTrack(mirror_track_mem[track_position(K, t)], dst);
    }
    K.shift = s;
    K.cutstart = cutstart;
    K.cutend = cutend;
}

}  // namespace

void merge(Sequence& K, Sequence& S1, Sequence& S2, int s, uint8_t m) {
    merge_tracks(K, S1, S2, s, m);
    if (m) mirror_realign(S2);
    const FrameOffsets offsets = frame_offsets(s, K.cutstart);
    place_in_frame(S1, offsets.first);
    place_in_frame(S2, offsets.second);
}

void merge_deferring_placement(Sequence& K, const Sequence& S1, const Sequence& S2, int s, uint8_t m) {
    merge_tracks(K, S1, S2, s, m);
    defer_placement(K, m);
}

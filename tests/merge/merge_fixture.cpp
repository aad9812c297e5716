/*
 * Fills a new sequence record and one track record per given content, adding the reversed copy at
 * the same index when a mirror pool exists.
 */
#include "merge_fixture.h"

#include "merge/mirroring.h"

int32_t MergePools::leaf(const std::vector<TrackContent>& tracks) {
    const int32_t p = init_sequence();
    sequence_mem[p].ntracks = trackcount;
    for (const TrackContent& content : tracks) {
        const int32_t t = init_track();
        const Track made = make_track(content);
        track_mem[t] = made;
        if (mirror_track_mem != nullptr) mirrorTrack(mirror_track_mem[t], made);
    }
    return p;
}

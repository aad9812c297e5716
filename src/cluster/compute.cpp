#include "cluster/compute.h"

#include "compare/track_stats.h"
#include "core/state.h"

// For now the run does its first step only: it refreshes the statistics of every input
// track and finds the longest one. Scoring and merging come with the score matrix.
Sequence* compute() {
    const int64_t input_tracks =
        sequencecount > 0 && trackcount > 0 ? int64_t{sequencecount} * trackcount : 0;
    for (int64_t p = 0; p < input_tracks && p < track_mem_offset; ++p) {
        Track& track = track_mem[p];
        refreshTrackStats(track);
        if (track.trk_len > longest_track_len) longest_track_len = track.trk_len;
    }
    return nullptr;
}

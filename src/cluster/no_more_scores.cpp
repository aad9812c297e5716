#include "cluster/no_more_scores.h"

#include <cstdint>

#include "core/fatal.h"
#include "core/state.h"
#include "merge/track_merge.h"

namespace {

// A track with values whose weights all count as 0 in the merge's arithmetic.
bool weighs_nothing(const Track& track) {
    if (track.trk_len == 0) return false;
    for (int i = 0; i < track.trk_len; ++i) {
        if (getTrackWeight(track, i, 0) != 0) return false;
    }
    return true;
}

}  // namespace

void end_with_no_more_scores() {
    for (int32_t s = 0; s < sequencecount; ++s) {
        for (int32_t t = 0; t < trackcount; ++t) {
            if (!weighs_nothing(track_mem[int64_t{s} * trackcount + t])) continue;
            // Two messages of one line each: the error as always, then the hint.
            report("Error: No more scores!\n");
            fatal("Hint: every weight of sequence %d, track %d is 0 (a missing weight is 0, and a weight counts "
                  "as a whole number); give each value a weight (1 is usual)\n",
                  s, t);
        }
    }
    fatal("Error: No more scores!\n");
}

// The running best of a best shift search: the one definition of the tie rule, run by
// the plain search (shift_search_reference.cpp) and by the filter over its candidates
// (search_filter.cpp).
//
// Two places reach the same winner without offering every score in order, for speed:
// - scan_of_scores (search_scan.cpp): the greatest score, then the first shift holding
//   it walking outwards from 0, the negative shift before the positive, direct before
//   mirrored;
// - LaneScan and scan_key (short_lane_body.inc): the same walk as a least key per lane.
// A drift fails ShiftKernels.EveryTargetFindsTheSearchOfThePlainKernel (the scan),
// ShortPairLanes.EveryTargetMatchesThePlainSearchPairByPair (the lanes) and
// fuzz_shift_search.
#pragma once

#include <cstdint>

#include "core/records.h"

// The comparisons keep the tie rules: an equal score wins only at a shift strictly
// nearer 0, so of two equally near shifts the one scanned first (the negative one)
// stays, and at one shift the direct score, offered first, stays against an equal
// mirrored one. A NaN never wins, nor does a score equal to the starting sentinel.
struct RunningBest {
    float score = SENTINEL_SCORE;
    int64_t shift = 0;
    uint8_t mirrored = 0;

    void offer(float candidate, int64_t s, uint8_t from_mirror) {
        const int64_t distance = s < 0 ? -s : s;
        const int64_t best_distance = shift < 0 ? -shift : shift;
        if (candidate > score || (candidate == score && distance < best_distance)) {
            score = candidate;
            shift = s;
            mirrored = from_mirror;
        }
    }
};

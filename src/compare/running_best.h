// The running best of a best shift search, shared by the plain and the fast search.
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

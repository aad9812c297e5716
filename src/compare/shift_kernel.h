// The track scores of one track pair over a run of consecutive shifts, one kernel per
// instruction set: instruction_set_<name>.cpp builds the body of shift_kernel_body.inc
// for its set.
#pragma once

#include "compare/search_track.h"

// out[k] = calcTrkScore(A, B, first + k, normType, scoreType) of the tracks the views
// stand for, bit for bit, for k = 0 ... count - 1, for the score styles 0 ... 3 and
// shifts within +-1025. out has room for count + TRACK_SCORES_SLACK values; the kernel
// may write past count.
using TrackScoresKernel = void (*)(const SearchTrack& A, const SearchTrack& B, int first,
                                   int count, int normType, int scoreType, float* out);
constexpr int TRACK_SCORES_SLACK = 256;

// One track pair of a call that scores several pairs at once: out[i] =
// calcTrkScore(A, B, shifts[i], normType, scoreType) of the tracks the views stand for,
// at count increasing shifts within +-1025 (the filter's candidates).
struct PairShifts {
    SearchTrack A, B;
    const int* shifts;
    int count;
    float* out;
};

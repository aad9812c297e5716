// The track scores of one track pair over a run of consecutive shifts, one kernel per
// instruction set, and the search that sums them per shift and picks the best.
#pragma once

#include "compare/shift_search.h"
#include "core/records.h"

// out[k] = calcTrkScore(A, B, first + k, normType, scoreType), bit for bit, for
// k = 0 ... count - 1, for the score styles 0 ... 3 and shifts within +-1025. out
// has room for count + TRACK_SCORES_SLACK values; the kernel may write past count.
using TrackScoresKernel = void (*)(const Track& A, const Track& B, int first, int count,
                                   int normType, int scoreType, float* out);
constexpr int TRACK_SCORES_SLACK = 256;

void track_scores_portable(const Track& A, const Track& B, int first, int count, int normType,
                           int scoreType, float* out);
void track_scores_avx2(const Track& A, const Track& B, int first, int count, int normType,
                       int scoreType, float* out);
void track_scores_avx512(const Track& A, const Track& B, int first, int count, int normType,
                         int scoreType, float* out);

// The kernel of a target; none for the plain search.
TrackScoresKernel track_scores_kernel(ShiftSearchTarget target);

// bestScore with every shift's sequence score formed from a kernel's track scores.
void bestScore_with_kernel(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                           const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                           int usemirroring, int normType, int scoreType);

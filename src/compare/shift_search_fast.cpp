#include "compare/shift_search_fast.h"

#include <cstddef>

#include "compare/running_best.h"
#include "compare/shift_range.h"

namespace {

constexpr int MOST_SHIFTS = 2 * FARTHEST_DISTINCT_SHIFT + 1;

// Per-thread sums per shift; written in full before they are read, so no call
// allocates or clears more than its own range.
struct SearchScratch {
    float direct[MOST_SHIFTS];
    float mirrored[MOST_SHIFTS];
    float track[MOST_SHIFTS + TRACK_SCORES_SLACK];
};
thread_local SearchScratch search_scratch;

}  // namespace

void sequence_scores(TrackScoresKernel kernel, const Sequence* sequences, const Track* poolA,
                     const Track* poolB, int a, int b, int first, int count, int normType,
                     int scoreType, float* sums) {
    for (int k = 0; k < count; ++k) sums[k] = 0.0f;
    const ptrdiff_t N = sequences[a].ntracks;
    float* track = search_scratch.track;
    for (ptrdiff_t t = 0; t < N; ++t) {
        const Track& A = poolA[a * N + t];
        const Track& B = poolB[b * N + t];
        if (!A.active || !B.active) continue;
        if (scoreType < 0 || scoreType > 3) {
            for (int k = 0; k < count; ++k) sums[k] += SENTINEL_SCORE;
            continue;
        }
        kernel(A, B, first, count, normType, scoreType, track);
        for (int k = 0; k < count; ++k) sums[k] += track[k];
    }
}

void bestScore_with_kernel(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                           const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                           int usemirroring, int normType, int scoreType) {
    const FirstTrackLengths lengths = first_track_lengths(sequences, tracks, a, b);
    const ShiftRange range = admissible_shifts(lengths.lenA, lengths.lenB, minCommon);
    if (range.first > range.last) {
        *out = {SENTINEL_SCORE, 0, 0};
        return;
    }
    const int count = range.last - range.first + 1;
    float* direct = search_scratch.direct;
    float* mirrored = search_scratch.mirrored;
    sequence_scores(kernel, sequences, tracks, tracks, a, b, range.first, count, normType, scoreType,
                    direct);
    if (usemirroring) {
        sequence_scores(kernel, sequences, tracks, mirrorTracks, a, b, range.first, count, normType,
                        scoreType, mirrored);
    }
    // The scan of the plain search, in the same order: increasing shift, direct first.
    RunningBest best;
    for (int k = 0; k < count; ++k) {
        best.offer(direct[k], range.first + k, 0);
        if (usemirroring) best.offer(mirrored[k], range.first + k, 1);
    }
    *out = {best.score, static_cast<int16_t>(best.shift), best.mirrored};
}

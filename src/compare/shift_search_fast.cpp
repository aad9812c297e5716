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

struct TrackPair {
    SearchTrack A;
    SearchTrack B;
};

// The sequence score at every shift of the range: the track scores of the N track pairs
// pair_of(t) added in track order to a sum that starts from +0, as calcSeqScore adds
// them shift by shift.
template <typename PairOf>
void sequence_scores(TrackScoresKernel kernel, ptrdiff_t N, PairOf pair_of, int first, int count,
                     int normType, int scoreType, float* sums) {
    for (int k = 0; k < count; ++k) sums[k] = 0.0f;
    float* track = search_scratch.track;
    for (ptrdiff_t t = 0; t < N; ++t) {
        const auto [A, B] = pair_of(t);
        if (!A.active || !B.active) continue;
        if (scoreType < 0 || scoreType > 3) {
            for (int k = 0; k < count; ++k) sums[k] += SENTINEL_SCORE;
            continue;
        }
        kernel(A, B, first, count, normType, scoreType, track);
        for (int k = 0; k < count; ++k) sums[k] += track[k];
    }
}

// The search over the range of the first tracks' lengths; direct_pair(t) and
// mirrored_pair(t) give the views of track pair t.
template <typename DirectPair, typename MirroredPair>
ScoreEntry search(TrackScoresKernel kernel, ptrdiff_t N, FirstTrackLengths lengths,
                  DirectPair direct_pair, MirroredPair mirrored_pair, float minCommon,
                  int usemirroring, int normType, int scoreType) {
    const ShiftRange range = admissible_shifts(lengths.lenA, lengths.lenB, minCommon);
    if (range.first > range.last) return {SENTINEL_SCORE, 0, 0};
    const int count = range.last - range.first + 1;
    float* direct = search_scratch.direct;
    float* mirrored = search_scratch.mirrored;
    sequence_scores(kernel, N, direct_pair, range.first, count, normType, scoreType, direct);
    if (usemirroring) {
        sequence_scores(kernel, N, mirrored_pair, range.first, count, normType, scoreType, mirrored);
    }
    // The scan of the plain search, in the same order: increasing shift, direct first.
    RunningBest best;
    for (int k = 0; k < count; ++k) {
        best.offer(direct[k], range.first + k, 0);
        if (usemirroring) best.offer(mirrored[k], range.first + k, 1);
    }
    return {best.score, static_cast<int16_t>(best.shift), best.mirrored};
}

}  // namespace

void sequence_scores(TrackScoresKernel kernel, const Sequence* sequences, const Track* poolA,
                     const Track* poolB, int a, int b, int first, int count, int normType,
                     int scoreType, float* sums) {
    const ptrdiff_t N = sequences[a].ntracks;
    const auto pair_of = [=](ptrdiff_t t) {
        return TrackPair{search_track_of(poolA[a * N + t]), search_track_of(poolB[b * N + t])};
    };
    sequence_scores(kernel, N, pair_of, first, count, normType, scoreType, sums);
}

void bestScore_with_kernel(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                           const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                           int usemirroring, int normType, int scoreType) {
    const ptrdiff_t N = sequences[a].ntracks;
    const auto pair_in = [&](const Track* poolB) {
        return [=](ptrdiff_t t) {
            return TrackPair{search_track_of(tracks[a * N + t]), search_track_of(poolB[b * N + t])};
        };
    };
    *out = search(kernel, N, first_track_lengths(sequences, tracks, a, b), pair_in(tracks),
                  pair_in(mirrorTracks), minCommon, usemirroring, normType, scoreType);
}

void bestScore_with_kernel_over(TrackScoresKernel kernel, const SearchTracks& data, ScoreEntry* out,
                                int a, int b, float minCommon, int usemirroring, int normType,
                                int scoreType) {
    const ptrdiff_t N = data.ntracks[a];
    const FirstTrackLengths lengths =
        N > 0 ? FirstTrackLengths{data.direct[a * N].length, data.direct[b * N].length}
              : FirstTrackLengths{0, 0};
    const auto pair_in = [&](const SearchTrack* poolB) {
        return [=](ptrdiff_t t) { return TrackPair{data.direct[a * N + t], poolB[b * N + t]}; };
    };
    *out = search(kernel, N, lengths, pair_in(data.direct), pair_in(data.mirrored), minCommon,
                  usemirroring, normType, scoreType);
}

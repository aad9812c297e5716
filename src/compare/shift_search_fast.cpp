#include "compare/shift_search_fast.h"

#include <cstddef>

#include "compare/shift_range.h"
#include "core/greatest_value.h"
#include "core/run_state.h"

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
[[maybe_unused]] const bool registered =
    register_run_state("compare/shift_search_fast: per-thread scratch", nullptr);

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

// What the plain search's running best ends with over the scores of shifts first ...
// first + count - 1 (increasing shift, direct before mirrored). A later score replaces
// the running best only when it is greater, or equal and strictly nearer 0, so the
// running best ends on the greatest score M at the least distance from 0, the negative
// shift before the positive one and the direct score before the mirrored one at one
// shift: the first score equal to M met walking outwards from shift 0 in that order.
// Nothing above the sentinel leaves the sentinel at shift 0. NaN is never greater nor
// equal.
ScoreEntry scan_of_scores(const float* direct, const float* mirrored, int first, int count) {
    float M = greatest_value(direct, count, SENTINEL_SCORE);
    if (mirrored != nullptr) M = greatest_value(mirrored, count, M);
    if (!(M > SENTINEL_SCORE)) return {SENTINEL_SCORE, 0, 0};
    const int last = first + count - 1;
    const int farthest = -first > last ? -first : last;
    ScoreEntry found{SENTINEL_SCORE, 0, 0};  // kept only if M were none of the scores
    const auto holds_M = [&](int s) {
        if (s < first || s > last) return false;
        const int k = s - first;
        if (direct[k] == M) found = {direct[k], static_cast<int16_t>(s), 0};
        else if (mirrored != nullptr && mirrored[k] == M) found = {mirrored[k], static_cast<int16_t>(s), 1};
        else return false;
        return true;
    };
    for (int d = 0; d <= farthest; ++d) {
        if (holds_M(-d) || (d != 0 && holds_M(d))) break;
    }
    return found;
}

// The search over a range of shifts; direct_pair(t) and mirrored_pair(t) give the
// views of track pair t.
template <typename DirectPair, typename MirroredPair>
ScoreEntry search(TrackScoresKernel kernel, ptrdiff_t N, ShiftRange range, DirectPair direct_pair,
                  MirroredPair mirrored_pair, int usemirroring, int normType, int scoreType) {
    if (range.first > range.last) return {SENTINEL_SCORE, 0, 0};
    const int count = range.last - range.first + 1;
    float* direct = search_scratch.direct;
    float* mirrored = search_scratch.mirrored;
    sequence_scores(kernel, N, direct_pair, range.first, count, normType, scoreType, direct);
    if (usemirroring) {
        sequence_scores(kernel, N, mirrored_pair, range.first, count, normType, scoreType, mirrored);
    }
    return scan_of_scores(direct, usemirroring ? mirrored : nullptr, range.first, count);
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
    const FirstTrackLengths lengths = first_track_lengths(sequences, tracks, a, b);
    *out = search(kernel, N, admissible_shifts(lengths.lenA, lengths.lenB, minCommon), pair_in(tracks),
                  pair_in(mirrorTracks), usemirroring, normType, scoreType);
}

FirstTrackLengths first_track_lengths(const SearchTracks& data, int a, int b) {
    const ptrdiff_t N = data.ntracks[a];
    if (N <= 0) return {0, 0};
    return {data.direct[a * N].length, data.direct[b * N].length};
}

void bestScore_with_kernel_over(TrackScoresKernel kernel, const SearchTracks& data, ShiftRange range,
                                ScoreEntry* out, int a, int b, int usemirroring, int normType,
                                int scoreType) {
    const ptrdiff_t N = data.ntracks[a];
    const auto pair_in = [&](const SearchTrack* poolB) {
        return [=](ptrdiff_t t) { return TrackPair{data.direct[a * N + t], poolB[b * N + t]}; };
    };
    *out = search(kernel, N, range, pair_in(data.direct), pair_in(data.mirrored), usemirroring,
                  normType, scoreType);
}

#include "compare/shift_filter.h"

#include <cstddef>
#include <cstdint>

#include "compare/running_best.h"
#include "compare/score_intervals.h"
#include "core/run_state.h"

namespace {

constexpr int MOST_SHIFTS = 2 * FARTHEST_DISTINCT_SHIFT + 1;

// One side of a search: the interval sums, which shifts are candidates, and their
// exact scores.
struct SideScratch {
    double approx[MOST_SHIFTS];
    double error[MOST_SHIFTS];
    double magnitude[MOST_SHIFTS];
    int candidate[MOST_SHIFTS];  // the candidates' k, increasing
    int candidates;
    float exact[MOST_SHIFTS];
};

struct FilterScratch {
    SideScratch side[2];  // direct, mirrored
    float track[MOST_SHIFTS + TRACK_SCORES_SLACK];  // one pair's exact scores
};
thread_local FilterScratch filter_scratch;
[[maybe_unused]] const bool registered =
    register_run_state("compare/shift_filter: per-thread sums", nullptr);

IntervalSums sums_of(SideScratch& side) { return {side.approx, side.error, side.magnitude}; }

// The search through the filter over a range of shifts; track_of(side, t) gives the
// view of track t of the first sequence (side 0), of the second (side 1) and of the
// second's mirrored copy (side 2, asked for only with mirroring).
template <typename TrackOf>
FilterOutcome filtered(TrackScoresKernel kernel, ptrdiff_t N, TrackOf track_of, ShiftRange range,
                       ScoreEntry* out, int usemirroring, int normType, int scoreType) {
    if (scoreType < 0 || scoreType > 3 || range.first > range.last) return {false, 0, 0};
    const int first = range.first;
    const int count = range.last - range.first + 1;
    const int sides = usemirroring ? 2 : 1;
    const FilterOutcome declined = {false, 0, sides * count};
    SideScratch* side = filter_scratch.side;

    IntervalSums sums[2] = {sums_of(side[0]), sums_of(side[1])};
    int pairs[2] = {0, 0};  // active pairs per side: the mirrored copies' flags count for their side
    for (ptrdiff_t t = 0; t < N; ++t) {
        const SearchTrack A = track_of(0, t);
        if (!A.active) continue;
        const SearchTrack B = track_of(1, t);
        const SearchTrack Bm = usemirroring ? track_of(2, t) : SearchTrack{};
        const SearchTrack* direct = B.active ? &B : nullptr;
        const SearchTrack* mirrored = Bm.active ? &Bm : nullptr;
        pairs[0] += direct != nullptr;
        pairs[1] += mirrored != nullptr;
        if (!add_track_intervals(A, direct, &sums[0], mirrored, &sums[1], first, count, normType, scoreType)) {
            return declined;
        }
    }

    // M is the greatest lower end; the candidates are the shifts whose upper end reaches it.
    double M = -__builtin_inf();
    for (int m = 0; m < sides; ++m) M = greatest_lower_end(sums[m], pairs[m], count, M);
    int total = 0;
    for (int m = 0; m < sides; ++m) {
        side[m].candidates = shifts_reaching(sums[m], pairs[m], count, M, side[m].candidate);
        total += side[m].candidates;
    }
    if (4 * total > sides * count) return {false, total, sides * count};

    // Exact scores over each run of consecutive candidates, into exact[k]: calcSeqScore's
    // sum of the kernel's track scores in track order, from +0.
    float* track = filter_scratch.track;
    for (int m = 0; m < sides; ++m) {
        SideScratch& here = side[m];
        for (int i = 0; i < here.candidates;) {
            int end = i + 1;
            while (end < here.candidates && here.candidate[end] == here.candidate[end - 1] + 1) ++end;
            const int from = here.candidate[i];
            const int run = here.candidate[end - 1] + 1 - from;
            float* sum = here.exact + from;
            for (int k = 0; k < run; ++k) sum[k] = 0.0f;
            for (ptrdiff_t t = 0; t < N; ++t) {
                const SearchTrack A = track_of(0, t);
                const SearchTrack B = track_of(1 + m, t);
                if (!A.active || !B.active) continue;
                kernel(A, B, first + from, run, normType, scoreType, track);
                for (int k = 0; k < run; ++k) sum[k] += track[k];
            }
            i = end;
        }
    }
    // The plain scan restricted to the candidates (increasing shift, direct before
    // mirrored): every other shift scores strictly below the greatest score, so the
    // tie rules see the same contenders in the same order.
    RunningBest best;
    int next[2] = {0, 0};
    for (;;) {
        const int kd = next[0] < side[0].candidates ? side[0].candidate[next[0]] : count;
        const int km = sides == 2 && next[1] < side[1].candidates ? side[1].candidate[next[1]] : count;
        if (kd == count && km == count) break;
        const int m = kd <= km ? 0 : 1;
        const int k = m == 0 ? kd : km;
        best.offer(side[m].exact[k], first + k, static_cast<uint8_t>(m));
        ++next[m];
    }
    *out = {best.score, static_cast<int16_t>(best.shift), best.mirrored};
    return {true, total, sides * count};
}

}  // namespace

FilterOutcome bestScore_filtered(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                                 const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                                 int usemirroring, int normType, int scoreType) {
    const FirstTrackLengths lengths = first_track_lengths(sequences, tracks, a, b);
    const ptrdiff_t N = sequences[a].ntracks;
    const auto track_of = [&](int side, ptrdiff_t t) {
        return search_track_of(side == 0 ? tracks[a * N + t] : side == 1 ? tracks[b * N + t] : mirrorTracks[b * N + t]);
    };
    return filtered(kernel, N, track_of, admissible_shifts(lengths.lenA, lengths.lenB, minCommon), out,
                    usemirroring, normType, scoreType);
}

FilterOutcome bestScore_filtered_over(TrackScoresKernel kernel, const SearchTracks& data, ShiftRange range,
                                      ScoreEntry* out, int a, int b, int usemirroring, int normType,
                                      int scoreType) {
    const ptrdiff_t N = data.ntracks[a];
    const auto track_of = [&](int side, ptrdiff_t t) {
        return side == 0 ? data.direct[a * N + t] : side == 1 ? data.direct[b * N + t] : data.mirrored[b * N + t];
    };
    return filtered(kernel, N, track_of, range, out, usemirroring, normType, scoreType);
}

bool shift_filter_pays(int lenA, int lenB, ShiftRange range, int scoreType) {
    // The shorter first track from which the filter beats the vectorised scan of every
    // shift (AVX-512) with minCommon 0.2, measured per style by bench_kernels
    // "filter/...": the scan's cost grows with shifts times overlap, the filter's
    // mostly with the FFT size. Fewer shifts (a larger minCommon) scale the scan down.
    constexpr int PAYS_FROM[4] = {320, 112, 48, 320};
    if (scoreType < 0 || scoreType > 3) return false;
    const int64_t least = PAYS_FROM[scoreType];
    const int64_t shorter = lenA < lenB ? lenA : lenB;
    const int64_t shifts = static_cast<int64_t>(range.last) - range.first + 1;
    return shorter >= least && shifts * shorter >= 2 * least * least;
}

bool bestScore_through_filter(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                              const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                              int usemirroring, int normType, int scoreType) {
    const FirstTrackLengths lengths = first_track_lengths(sequences, tracks, a, b);
    const ShiftRange range = admissible_shifts(lengths.lenA, lengths.lenB, minCommon);
    if (!shift_filter_pays(lengths.lenA, lengths.lenB, range, scoreType)) return false;
    return bestScore_filtered(kernel, sequences, tracks, mirrorTracks, out, a, b, minCommon, usemirroring,
                              normType, scoreType)
        .searched;
}

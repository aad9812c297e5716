// The filter strategy. Intervals that hold the plain kernel's sequence score at every
// shift (score_intervals.h) rule out each shift whose interval lies wholly below
// another's: it scores strictly below the winner. The exact kernel scores the few
// shifts left, and the plain scan's tie rules choose among them, in the plain scan's
// order.
#include <cstddef>
#include <cstdint>

#include "compare/kept_spectrum.h"
#include "compare/running_best.h"
#include "compare/score_intervals.h"
#include "compare/search_strategy.h"
#include "compare/shift_kernel.h"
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
    int shift[MOST_SHIFTS];    // the candidates' shifts
    float exact[MOST_SHIFTS];  // and their sequence scores
};

struct FilterScratch {
    SideScratch side[2];  // direct, mirrored
    float track[MOST_SHIFTS + TRACK_SCORES_SLACK];  // one pair's exact scores
};
thread_local FilterScratch filter_scratch;
[[maybe_unused]] const bool registered =
    register_run_state("compare/search_filter: per-thread sums", nullptr);

IntervalSums sums_of(SideScratch& side) { return {side.approx, side.error, side.magnitude}; }

}  // namespace

FilterOutcome filter_search(const PairSearch& search, const SearchContext& context) {
    const PairTracks& tracks = search.tracks;
    const ShiftRange range = search.range;
    const FilterSteps& steps = *context.set.filter;
    const ptrdiff_t N = tracks.ntracks;
    const int usemirroring = context.settings.usemirroring;
    const int normType = context.settings.normType;
    const int scoreType = context.settings.scoreType;
    if (scoreType < 0 || scoreType > 3 || range.first > range.last) return {false, 0, 0};
    const int first = range.first;
    const int count = range.last - range.first + 1;
    const int sides = usemirroring ? 2 : 1;
    const FilterOutcome declined = {false, 0, sides * count};
    SideScratch* side = filter_scratch.side;

    // The spectra the run keeps, where they were made for this style.
    const KeptSpectra* spectra = tracks.data->spectra;
    const bool kept = tracks.dense() && spectra != nullptr && spectra->style == scoreType;
    const KeptSpectrum* keptA = kept ? spectra->of + tracks.first_position * N : nullptr;
    const KeptSpectrum* keptB = kept ? spectra->of + tracks.second_position * N : nullptr;

    // The active pairs per side (the mirrored copies' flags count for their side): the
    // last one added closes the side's sums.
    IntervalSums sums[2] = {sums_of(side[0]), sums_of(side[1])};
    for (ptrdiff_t t = 0; t < N; ++t) {
        if (!tracks.first(t).active) continue;
        for (int m = 0; m < sides; ++m) sums[m].pairs += tracks.second(m, t).active != 0;
    }
    for (ptrdiff_t t = 0; t < N; ++t) {
        const SearchTrack A = tracks.first(t);
        if (!A.active) continue;
        const SearchTrack B = tracks.second(0, t);
        const SearchTrack Bm = usemirroring ? tracks.second(1, t) : SearchTrack{};
        const SearchTrack* direct = B.active ? &B : nullptr;
        const SearchTrack* mirrored = Bm.active ? &Bm : nullptr;
        if (!add_track_intervals(steps, A, direct, &sums[0], mirrored, &sums[1], first, count, normType, scoreType,
                                 kept ? keptA + t : nullptr, kept ? keptB + t : nullptr)) {
            return declined;
        }
    }

    // M is the greatest lower end; the candidates are the shifts whose upper end reaches it.
    double M = -__builtin_inf();
    for (int m = 0; m < sides; ++m) M = greatest_lower_end(steps, sums[m], count, M);
    int total = 0;
    for (int m = 0; m < sides; ++m) {
        side[m].candidates = shifts_reaching(steps, sums[m], count, M, side[m].candidate);
        total += side[m].candidates;
    }
    if (4 * total > sides * count) return {false, total, sides * count};

    // The candidates' exact scores, exact[i] at candidate i: calcSeqScore's sum of the
    // kernel's track scores in track order, from +0.
    float* track = filter_scratch.track;
    for (int m = 0; m < sides; ++m) {
        SideScratch& here = side[m];
        const int n = here.candidates;
        for (int i = 0; i < n; ++i) {
            here.shift[i] = first + here.candidate[i];
            here.exact[i] = 0.0f;
        }
        for (ptrdiff_t t = 0; t < N; ++t) {
            const SearchTrack A = tracks.first(t);
            const SearchTrack B = tracks.second(m, t);
            if (!A.active || !B.active) continue;
            steps.score_shifts(A, B, here.shift, n, normType, scoreType, track);
            for (int i = 0; i < n; ++i) here.exact[i] += track[i];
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
        best.offer(side[m].exact[next[m]], first + k, static_cast<uint8_t>(m));
        ++next[m];
    }
    *search.out = {best.score, static_cast<int16_t>(best.shift), best.mirrored};
    return {true, total, sides * count};
}

int search_filter(PairSearch* searches, int count, const SearchContext& context) {
    int declined = 0;
    for (int k = 0; k < count; ++k) {
        if (!filter_search(searches[k], context).searched) searches[declined++] = searches[k];
    }
    return declined;
}

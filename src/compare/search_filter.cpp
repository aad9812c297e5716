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

// Bounds every shift of the search and lists its candidates per side into side[]; not
// searched where the filter declines.
FilterOutcome find_candidates(const PairSearch& search, const SearchContext& context, SideScratch* side) {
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
    for (int m = 0; m < sides; ++m) {
        for (int i = 0; i < side[m].candidates; ++i) side[m].shift[i] = first + side[m].candidate[i];
    }
    return {true, total, sides * count};
}

// The plain scan restricted to the candidates (increasing shift, direct before
// mirrored): every other shift scores strictly below the greatest score, so the tie
// rules see the same contenders in the same order. Side: SideScratch or GroupedSide.
template <typename Side>
void offer_candidates(const PairSearch& search, const Side* side, int sides) {
    const int first = search.range.first;
    const int count = search.range.last - search.range.first + 1;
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
}

// Searches whose candidates are scored together: at most GROUPED_SEARCHES, each of at
// most GROUPED_TRACKS tracks and GROUPED_CANDIDATES candidates a side; the others are
// scored on their own.
constexpr int GROUPED_SEARCHES = 8;
constexpr int GROUPED_TRACKS = 4;
constexpr int GROUPED_CANDIDATES = 16;

// One side of a waiting search: its candidates (as in SideScratch), their track
// scores and their sequence scores.
struct GroupedSide {
    int candidates;
    int candidate[GROUPED_CANDIDATES];
    int shift[GROUPED_CANDIDATES];
    float exact[GROUPED_CANDIDATES];
    float track[GROUPED_TRACKS][GROUPED_CANDIDATES];
};

struct GroupedSearch {
    PairSearch search;
    GroupedSide side[2];
};

bool groupable(const PairSearch& search, const SideScratch* side, int sides) {
    if (search.tracks.ntracks > GROUPED_TRACKS) return false;
    for (int m = 0; m < sides; ++m) {
        if (side[m].candidates > GROUPED_CANDIDATES) return false;
    }
    return true;
}

void wait_with(GroupedSearch& waiting, const PairSearch& search, const SideScratch* side, int sides) {
    waiting.search = search;
    for (int m = 0; m < sides; ++m) {
        GroupedSide& to = waiting.side[m];
        to.candidates = side[m].candidates;
        for (int i = 0; i < to.candidates; ++i) {
            to.candidate[i] = side[m].candidate[i];
            to.shift[i] = side[m].shift[i];
        }
    }
}

// The candidates' exact scores of the waiting searches in one call of the kernel (each
// candidate's sequence score calcSeqScore's sum of the track scores in track order,
// from +0), then each search's offer.
thread_local PairShifts waiting_pairs[GROUPED_SEARCHES * 2 * GROUPED_TRACKS];

void score_waiting(GroupedSearch* waiting, int n, int sides, const SearchContext& context) {
    PairShifts* pairs = waiting_pairs;
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const PairTracks& tracks = waiting[k].search.tracks;
        for (int m = 0; m < sides; ++m) {
            GroupedSide& here = waiting[k].side[m];
            for (ptrdiff_t t = 0; t < tracks.ntracks; ++t) {
                const SearchTrack A = tracks.first(t);
                const SearchTrack B = tracks.second(m, t);
                if (A.active && B.active) pairs[count++] = {A, B, here.shift, here.candidates, here.track[t]};
            }
        }
    }
    context.set.filter->score_pairs(pairs, count, context.settings.normType, context.settings.scoreType);
    for (int k = 0; k < n; ++k) {
        const PairTracks& tracks = waiting[k].search.tracks;
        for (int m = 0; m < sides; ++m) {
            GroupedSide& here = waiting[k].side[m];
            for (int i = 0; i < here.candidates; ++i) here.exact[i] = 0.0f;
            for (ptrdiff_t t = 0; t < tracks.ntracks; ++t) {
                if (!tracks.first(t).active || !tracks.second(m, t).active) continue;
                for (int i = 0; i < here.candidates; ++i) here.exact[i] += here.track[t][i];
            }
        }
        offer_candidates(waiting[k].search, waiting[k].side, sides);
    }
}

// The candidates' exact scores of one search on its own, from side[], then its offer.
void score_alone(const PairSearch& search, SideScratch* side, int sides, const SearchContext& context) {
    float* track = filter_scratch.track;
    const PairTracks& tracks = search.tracks;
    for (int m = 0; m < sides; ++m) {
        SideScratch& here = side[m];
        for (int i = 0; i < here.candidates; ++i) here.exact[i] = 0.0f;
        for (ptrdiff_t t = 0; t < tracks.ntracks; ++t) {
            const SearchTrack A = tracks.first(t);
            const SearchTrack B = tracks.second(m, t);
            if (!A.active || !B.active) continue;
            context.set.filter->score_shifts(A, B, here.shift, here.candidates, context.settings.normType,
                                             context.settings.scoreType, track);
            for (int i = 0; i < here.candidates; ++i) here.exact[i] += track[i];
        }
    }
    offer_candidates(search, side, sides);
}

}  // namespace

FilterOutcome filter_search(const PairSearch& search, const SearchContext& context) {
    SideScratch* side = filter_scratch.side;
    const FilterOutcome outcome = find_candidates(search, context, side);
    if (outcome.searched) score_alone(search, side, context.settings.usemirroring ? 2 : 1, context);
    return outcome;
}

// The searches' candidates are found one search after another and scored several
// searches at a time, so that the kernel's chains of additions of separate searches
// overlap; a search with many candidates or tracks is scored on its own.
int search_filter(PairSearch* searches, int count, const SearchContext& context) {
    const int sides = context.settings.usemirroring ? 2 : 1;
    SideScratch* side = filter_scratch.side;
    GroupedSearch waiting[GROUPED_SEARCHES];
    int waiting_count = 0;
    int declined = 0;
    for (int k = 0; k < count; ++k) {
        const PairSearch search = searches[k];
        if (!find_candidates(search, context, side).searched) {
            searches[declined++] = search;
        } else if (!groupable(search, side, sides)) {
            score_alone(search, side, sides, context);
        } else {
            wait_with(waiting[waiting_count++], search, side, sides);
            if (waiting_count == GROUPED_SEARCHES) {
                score_waiting(waiting, waiting_count, sides, context);
                waiting_count = 0;
            }
        }
    }
    if (waiting_count > 0) score_waiting(waiting, waiting_count, sides, context);
    return declined;
}

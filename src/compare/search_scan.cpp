// The scan strategy: the sequence score at every admissible shift from the instruction
// set's track scores kernel, then what the plain search's running best ends with.
#include <cstddef>

#include "compare/search_strategy.h"
#include "compare/shift_kernel.h"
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
    register_run_state("compare/search_scan: per-thread scratch", nullptr);

// The sequence score at every shift of the range against one side of the second
// sequence (0 direct, 1 mirrored): the track scores of the N track pairs added in track
// order to a sum that starts from +0, as calcSeqScore adds them shift by shift.
void sequence_scores(TrackScoresKernel kernel, const PairTracks& pair, int side, int first, int count, int normType,
                     int scoreType, float* sums) {
    for (int k = 0; k < count; ++k) sums[k] = 0.0f;
    float* track = search_scratch.track;
    for (ptrdiff_t t = 0; t < pair.ntracks; ++t) {
        const SearchTrack A = pair.first(t);
        const SearchTrack B = pair.second(side, t);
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
// equal. A second encoding of RunningBest's tie rule (running_best.h lists the tests
// that hold them together).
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

ScoreEntry scan(const PairSearch& search, const SearchContext& context) {
    const ShiftRange range = search.range;
    if (range.first > range.last) return {SENTINEL_SCORE, 0, 0};
    const SearchSettings& settings = context.settings;
    const TrackScoresKernel kernel = context.set.track_scores;
    const int count = range.last - range.first + 1;
    float* direct = search_scratch.direct;
    float* mirrored = settings.usemirroring ? search_scratch.mirrored : nullptr;
    sequence_scores(kernel, search.tracks, 0, range.first, count, settings.normType, settings.scoreType, direct);
    if (mirrored != nullptr) {
        sequence_scores(kernel, search.tracks, 1, range.first, count, settings.normType, settings.scoreType, mirrored);
    }
    return scan_of_scores(direct, mirrored, range.first, count);
}

}  // namespace

int search_scan(PairSearch* searches, int count, const SearchContext& context) {
    for (int k = 0; k < count; ++k) *searches[k].out = scan(searches[k], context);
    return 0;
}

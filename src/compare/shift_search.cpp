// Picks the best shift search kernel once, by what the processor supports.
#include "compare/shift_search.h"

#include "compare/shift_filter.h"
#include "compare/shift_search_fast.h"
#include "compare/shift_search_reference.h"

namespace {

bool processor_runs(ShiftSearchTarget target) {
    __builtin_cpu_init();
    switch (target) {
        case ShiftSearchTarget::avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
        case ShiftSearchTarget::avx2:
            return __builtin_cpu_supports("avx2");
        default:
            return true;
    }
}

// Chosen during static initialisation, before any thread runs; only read afterwards,
// unless the main thread sets another outside the parallel loops.
ShiftSearchTarget chosen_target = runnable_shift_search_targets().back();

}  // namespace

TrackScoresKernel track_scores_kernel(ShiftSearchTarget target) {
    switch (target) {
        case ShiftSearchTarget::avx512:
            return track_scores_avx512;
        case ShiftSearchTarget::avx2:
            return track_scores_avx2;
        case ShiftSearchTarget::portable:
            return track_scores_portable;
        default:
            return nullptr;
    }
}

const char* shift_search_target_name(ShiftSearchTarget target) {
    switch (target) {
        case ShiftSearchTarget::reference:
            return "reference";
        case ShiftSearchTarget::portable:
            return "portable";
        case ShiftSearchTarget::avx2:
            return "avx2";
        case ShiftSearchTarget::avx512:
            return "avx512";
    }
    return "unknown";
}

std::vector<ShiftSearchTarget> runnable_shift_search_targets() {
    std::vector<ShiftSearchTarget> targets;
    for (ShiftSearchTarget t : {ShiftSearchTarget::reference, ShiftSearchTarget::portable,
                                ShiftSearchTarget::avx2, ShiftSearchTarget::avx512}) {
        if (processor_runs(t)) targets.push_back(t);
    }
    return targets;
}

ShiftSearchTarget shift_search_target() { return chosen_target; }

void set_shift_search_target(ShiftSearchTarget target) {
    if (processor_runs(target)) chosen_target = target;
}

ScoreEntry bestScore(const SearchTracks& data, const SearchSettings& settings, int a, int b) {
    const auto [minCommon, usemirroring, normType, scoreType] = settings;
    ScoreEntry out{};
    if (chosen_target == ShiftSearchTarget::reference) {
        bestScore_reference(data.sequences, data.tracks, data.mirrorTracks, &out, a, b, minCommon, usemirroring,
                            normType, scoreType);
        return out;
    }
    const TrackScoresKernel kernel = track_scores_kernel(chosen_target);
    if (data.ntracks == nullptr) {
        if (!bestScore_through_filter(kernel, data.sequences, data.tracks, data.mirrorTracks, &out, a, b, minCommon,
                                      usemirroring, normType, scoreType)) {
            bestScore_with_kernel(kernel, data.sequences, data.tracks, data.mirrorTracks, &out, a, b, minCommon,
                                  usemirroring, normType, scoreType);
        }
        return out;
    }
    const FirstTrackLengths lengths = first_track_lengths(data, a, b);
    const ShiftRange range = admissible_shifts(lengths.lenA, lengths.lenB, minCommon);
    if (shift_filter_pays(lengths.lenA, lengths.lenB, range, scoreType) &&
        bestScore_filtered_over(kernel, data, range, &out, a, b, usemirroring, normType, scoreType).searched) {
        return out;
    }
    bestScore_with_kernel_over(kernel, data, range, &out, a, b, usemirroring, normType, scoreType);
    return out;
}

#include "compare/shift_search.h"

#include "compare/instruction_set.h"
#include "compare/shift_filter.h"
#include "compare/shift_search_fast.h"
#include "compare/shift_search_reference.h"

ScoreEntry bestScore(const SearchTracks& data, const SearchSettings& settings, int a, int b) {
    const auto [minCommon, usemirroring, normType, scoreType] = settings;
    ScoreEntry out{};
    const InstructionSet& set = search_instruction_set();
    if (is_plain(set)) {
        bestScore_reference(data.sequences, data.tracks, data.mirrorTracks, &out, a, b, minCommon, usemirroring,
                            normType, scoreType);
        return out;
    }
    const TrackScoresKernel kernel = set.track_scores;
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

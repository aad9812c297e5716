/*
 * Bundles one pair's track views, first-track lengths, admissible shifts and result slot into a
 * single search.
 */
#include "compare/search_strategy.h"

PairSearch pair_search(const SearchTracks& data, float minCommon, int a, int b, ScoreEntry* out) {
    const PairTracks tracks = pair_tracks(data, a, b);
    const FirstTrackLengths lengths = tracks.first_lengths();
    return PairSearch{tracks, lengths, admissible_shifts(lengths.lenA, lengths.lenB, minCommon), out};
}

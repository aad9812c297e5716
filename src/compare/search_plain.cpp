// The plain strategy: the search of the measures, which defines the bits, over the
// records (aligncluster-reference runs only this one). It forms its shifts itself from
// the records, so that nothing of the fast paths, the views included, takes part in the
// result every fast path is tested against.
#include "compare/search_strategy.h"
#include "compare/shift_search_reference.h"

int search_plain(PairSearch* searches, int count, const SearchContext& context) {
    const SearchTracks& data = context.data;
    const SearchSettings& settings = context.settings;
    for (int k = 0; k < count; ++k) {
        const PairSearch& search = searches[k];
        bestScore_reference(data.sequences, data.tracks, data.mirrorTracks, search.out, search.tracks.first_position,
                            search.tracks.second_position, settings.minCommon, settings.usemirroring,
                            settings.normType, settings.scoreType);
    }
    return 0;
}

// The plain strategy: the search of the measures, which defines the bits, over the
// records (aligncluster-reference runs only this one).
#include "compare/search_strategy.h"
#include "compare/shift_search_reference.h"

int search_plain(PairSearch* searches, int count, const SearchContext& context) {
    const SearchTracks& data = context.data;
    const SearchSettings& settings = context.settings;
    for (int k = 0; k < count; ++k) {
        const PairSearch& search = searches[k];
        *search.out = scan_shifts_reference(data.sequences, data.tracks, data.mirrorTracks,
                                            search.tracks.first_position, search.tracks.second_position,
                                            search.range.first, search.range.last, settings.usemirroring,
                                            settings.normType, settings.scoreType);
    }
    return 0;
}

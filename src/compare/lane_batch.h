// Short searches gathered into vectors of lanes as a many-pair call hands them over,
// one pair per lane of the instruction set's lane search (short_pair_lanes.h).
#pragma once

#include "compare/search_strategy.h"
#include "compare/shift_search.h"
#include "compare/short_pair_lanes.h"

class LaneBatch {
public:
    explicit LaneBatch(const SearchContext& context);
    LaneBatch(const LaneBatch&) = delete;
    LaneBatch& operator=(const LaneBatch&) = delete;

    // Takes a search the lanes take (choose_strategy's lanes) and searches the group
    // once it fills; a search joins a group of its own track count only.
    void add(const PairSearch& search) {
        if (group_.lanes > 0 && group_.ntracks != search.tracks.ntracks) flush();
        const int l = group_.lanes++;
        group_.ntracks = static_cast<int>(search.tracks.ntracks);
        group_.first[l] = search.tracks.first_views();
        group_.second[l] = search.tracks.second_views();
        group_.second_mirrored[l] = search.tracks.mirrored_views();
        group_.range[l] = search.range;
        pairs_[l] = {search.tracks.first_position, search.tracks.second_position};
        out_[l] = search.out;
        if (group_.lanes == lanes_) flush();
    }

    // Searches the group gathered so far. A search the lane search leaves out (prepared
    // values that are not all finite) is the scan's, searched here.
    void flush();

private:
    const SearchContext& context_;
    int lanes_;
    ShortPairLanes group_;
    // Where each lane's result goes, and its pair to search again if it is left out.
    SequencePair pairs_[MOST_LANES];
    ScoreEntry* out_[MOST_LANES];
};

// The lanes strategy: short pairs gathered into vectors of lanes for the instruction
// set's lane search, one pair per lane.
#include <cstdint>

#include "compare/search_strategy.h"
#include "compare/short_pair_lanes.h"

namespace {

// The pairs of one vector of lanes.
class LaneGroup {
public:
    LaneGroup(const SearchContext& context) : context_(context) {
        group_.usemirroring = context.settings.usemirroring;
    }

    // Whether the search joins this group: it needs the group's track count.
    bool takes(const PairSearch& search) const {
        return group_.lanes == 0 || group_.ntracks == search.tracks.ntracks;
    }
    bool full() const { return group_.lanes == context_.set.lanes; }

    void add(const PairSearch& search) {
        const int l = group_.lanes++;
        group_.ntracks = static_cast<int>(search.tracks.ntracks);
        group_.first[l] = search.tracks.first_views();
        group_.second[l] = search.tracks.second_views();
        group_.second_mirrored[l] = search.tracks.mirrored_views();
        group_.range[l] = search.range;
        out_[l] = search.out;
    }

    // Searches the group, the searches group_start ... of `searches`; moves those the
    // lane search leaves out to searches[declined] ... and returns their number.
    int flush(PairSearch* searches, int group_start, int declined) {
        if (group_.lanes == 0) return 0;
        ScoreEntry results[MOST_LANES];
        const SearchSettings& settings = context_.settings;
        const uint32_t written = context_.set.lane_search(group_, settings.normType, settings.scoreType, results);
        int left = 0;
        for (int l = 0; l < group_.lanes; ++l) {
            if (written >> l & 1u) *out_[l] = results[l];
            else searches[declined + left++] = searches[group_start + l];
        }
        group_.lanes = 0;
        return left;
    }

private:
    const SearchContext& context_;
    ShortPairLanes group_;
    ScoreEntry* out_[MOST_LANES];  // lanes 0 ... group_.lanes - 1 set
};

}  // namespace

int search_lanes(PairSearch* searches, int count, const SearchContext& context) {
    LaneGroup group(context);
    // A group is a run of consecutive searches; the declined ones move to the front as
    // they come, never past one not yet flushed (declined <= start + l), so nothing
    // is overwritten before it is searched or moved.
    int declined = 0;
    int start = 0;
    for (int k = 0; k < count; ++k) {
        if (!group.takes(searches[k])) {
            declined += group.flush(searches, start, declined);
            start = k;
        }
        group.add(searches[k]);
        if (group.full()) {
            declined += group.flush(searches, start, declined);
            start = k + 1;
        }
    }
    return declined + group.flush(searches, start, declined);
}

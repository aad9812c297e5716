// Many best shift searches at once: the short pairs gathered into vectors of lanes for
// the lane search, every other pair searched alone.
#include <cstdint>

#include "compare/instruction_set.h"
#include "compare/short_pair_lanes.h"
#include "compare/shift_filter.h"
#include "compare/shift_range.h"
#include "compare/shift_search.h"

namespace {

struct LaneSearch {
    ShortLaneSearch search;
    int lanes;
};

bool all_short(const SearchTrack* tracks, int N) {
    for (int t = 0; t < N; ++t) {
        if (tracks[t].length > SHORT_LANE_LONGEST) return false;
    }
    return true;
}

bool within_lane_shifts(ShiftRange range) {
    return range.first > range.last ||
           (range.first >= -SHORT_LANE_FARTHEST && range.last <= SHORT_LANE_FARTHEST);
}

// admissible_shifts of the lengths last asked for: the pairs of a row mostly share both.
struct RecentRange {
    float minCommon;
    int lenA = -1, lenB = -1;
    int first = 1, last = 0;  // apart, not as a ShiftRange: a partial store of one
                              // would stall the whole load that follows

    ShiftRange of(int askedA, int askedB) {
        if (askedA != lenA || askedB != lenB) {
            lenA = askedA;
            lenB = askedB;
            const ShiftRange range = admissible_shifts(askedA, askedB, minCommon);
            first = range.first;
            last = range.last;
        }
        return {first, last};
    }
};

// The pairs of one vector of lanes and where their results go.
class LaneGroup {
public:
    LaneGroup(const SearchTracks& data, LaneSearch lanes, const SearchSettings& settings)
        : data_(data), lane_search_(lanes), settings_(settings) {
        group_.usemirroring = settings.usemirroring;
    }

    // Whether the pair joins this group: it needs the group's track count.
    bool takes(int N) const { return group_.lanes == 0 || group_.ntracks == N; }
    bool full() const { return group_.lanes == lane_search_.lanes; }

    void add(const SequencePair& pair, int N, ShiftRange range, ScoreEntry* out) {
        const int l = group_.lanes++;
        group_.ntracks = N;
        group_.first[l] = data_.direct + static_cast<int64_t>(pair.first) * N;
        group_.second[l] = data_.direct + static_cast<int64_t>(pair.second) * N;
        if (group_.usemirroring) group_.second_mirrored[l] = data_.mirrored + static_cast<int64_t>(pair.second) * N;
        group_.range[l] = range;
        pairs_[l] = pair;
        out_[l] = out;
    }

    // Searches the group; a lane the lane search leaves out is searched alone.
    void flush() {
        if (group_.lanes == 0) return;
        ScoreEntry results[MOST_LANES];
        const uint32_t written = lane_search_.search(group_, settings_.normType, settings_.scoreType, results);
        for (int l = 0; l < group_.lanes; ++l) {
            *out_[l] = written >> l & 1u ? results[l] : bestScore(data_, settings_, pairs_[l].first, pairs_[l].second);
        }
        group_.lanes = 0;
    }

private:
    const SearchTracks& data_;
    LaneSearch lane_search_;
    const SearchSettings& settings_;
    ShortPairLanes group_;
    SequencePair pairs_[MOST_LANES] = {};
    ScoreEntry* out_[MOST_LANES] = {};
};

}  // namespace

void bestScores(const SearchTracks& data, const SearchSettings& settings, const SequencePair* pairs, int count,
                ScoreEntry* out) {
    const auto [minCommon, usemirroring, normType, scoreType] = settings;
    const InstructionSet& set = search_instruction_set();
    const LaneSearch lanes{set.lane_search, set.lanes};
    const bool lanes_apply = lanes.search != nullptr && data.ntracks != nullptr && scoreType >= 0 &&
                             scoreType <= 3 && (usemirroring == 0 || data.mirrored != nullptr);
    if (!lanes_apply) {
        for (int k = 0; k < count; ++k) out[k] = bestScore(data, settings, pairs[k].first, pairs[k].second);
        return;
    }
    LaneGroup group(data, lanes, settings);
    RecentRange ranges{minCommon};
    for (int k = 0; k < count; ++k) {
        const SequencePair& pair = pairs[k];
        const int N = data.ntracks[pair.first];
        const SearchTrack* first = data.direct + static_cast<int64_t>(pair.first) * N;
        const SearchTrack* second = data.direct + static_cast<int64_t>(pair.second) * N;
        const ShiftRange range = N > 0 ? ranges.of(first[0].length, second[0].length) : ShiftRange{1, 0};
        // Where the candidate filter pays (style 2 from 48 values), it beats 8 and 4 lanes
        // (length 64: about 1.2-1.6 us a pair against 1.8 and 3.7 us) but not 16 (1.1 us).
        const bool filter_first = lanes.lanes < 16 && N > 0 &&
                                  shift_filter_pays(first[0].length, second[0].length, range, scoreType);
        const bool short_pair = N > 0 && !filter_first && within_lane_shifts(range) && all_short(first, N) &&
                                all_short(second, N) &&
                                (usemirroring == 0 || all_short(data.mirrored + (second - data.direct), N));
        if (!short_pair) {
            out[k] = bestScore(data, settings, pair.first, pair.second);
            continue;
        }
        if (!group.takes(N)) group.flush();
        group.add(pair, N, range, &out[k]);
        if (group.full()) group.flush();
    }
    group.flush();
}

// The entries of the best shift search and the one rule that chooses its strategy.
#include "compare/shift_search.h"

#include <cstdint>

#include "compare/instruction_set.h"
#include "compare/lane_batch.h"
#include "compare/search_strategy.h"
#include "compare/short_pair_lanes.h"

namespace {

enum class Strategy { plain, lanes, filter, scan };

// Whether the filter is expected to be faster than scanning every shift, from the
// first tracks' lengths, the range and the style: the shorter first track from which
// the filter beats the set's vectorised scan of every shift with minCommon 0.2, as its
// record states. The scan's cost grows with shifts times overlap, the filter's mostly
// with the FFT size; fewer shifts (a larger minCommon) scale the scan down.
bool filter_pays(const InstructionSet& set, FirstTrackLengths lengths, ShiftRange range, int scoreType) {
    if (scoreType < 0 || scoreType > 3) return false;
    const int64_t least = set.filter_pays_from[scoreType];
    if (least <= 0) return false;
    const int64_t shorter = lengths.lenA < lengths.lenB ? lengths.lenA : lengths.lenB;
    const int64_t shifts = static_cast<int64_t>(range.last) - range.first + 1;
    return shorter >= least && shifts * shorter >= 2 * least * least;
}

bool all_short(const SearchTrack* tracks, ptrdiff_t N) {
    for (ptrdiff_t t = 0; t < N; ++t) {
        if (tracks[t].length > SHORT_LANE_LONGEST) return false;
    }
    return true;
}

bool within_lanes_reach(ShiftRange range) {
    return range.first > range.last || (range.first >= -SHORT_LANE_FARTHEST && range.last <= SHORT_LANE_FARTHEST);
}

// Whether the lane search takes the pair: dense views of every side it reads, every
// track short and every shift within the lanes' reach.
bool lanes_take(const PairSearch& search, const SearchSettings& settings) {
    const PairTracks& tracks = search.tracks;
    if (!tracks.dense() || tracks.ntracks <= 0 || !within_lanes_reach(search.range)) return false;
    if (settings.usemirroring && tracks.mirrored_views() == nullptr) return false;
    return all_short(tracks.first_views(), tracks.ntracks) && all_short(tracks.second_views(), tracks.ntracks) &&
           (settings.usemirroring == 0 || all_short(tracks.mirrored_views(), tracks.ntracks));
}

// The cost rule, the one place the strategy is chosen. The plain instruction set runs
// the plain search. Otherwise, cheapest first:
// - lanes, for searches made several at a time whose tracks are all short (at most
//   SHORT_LANE_LONGEST values) within +-SHORT_LANE_FARTHEST shifts: the fixed costs of
//   a search are paid once per vector of pairs. Where the filter pays too (style 2 from
//   48 values) it beats 8 and 4 lanes (length 64: about 1.2-1.6 us a pair against 1.8
//   and 3.7 us) but not 16 (1.1 us);
// - the filter, where filter_pays: long first tracks and many shifts;
// - the scan of every shift, which takes every search and every search declined.
Strategy choose_strategy(const PairSearch& search, const SearchContext& context, bool batched) {
    const SearchSettings& settings = context.settings;
    if (is_plain(context.set)) return Strategy::plain;
    const int scoreType = settings.scoreType;
    const bool style_known = scoreType >= 0 && scoreType <= 3;
    const auto filter = [&] { return search.tracks.ntracks > 0 && filter_pays(context.set, search.lengths, search.range, scoreType); };
    if (batched && style_known && lanes_take(search, settings) && (context.set.lanes >= 16 || !filter())) {
        return Strategy::lanes;
    }
    return filter() ? Strategy::filter : Strategy::scan;
}

SearchStrategy strategy_of(Strategy strategy) {
    switch (strategy) {
        case Strategy::plain:
            return search_plain;
        case Strategy::lanes:
            return search_lanes;
        case Strategy::filter:
            return search_filter;
        case Strategy::scan:
            break;
    }
    return search_scan;
}

// Runs the strategy on the searches and the scan on those it declines (the scan itself
// declines none).
void search_with(Strategy strategy, PairSearch* searches, int count, const SearchContext& context) {
    const int declined = strategy_of(strategy)(searches, count, context);
    if (declined > 0) search_scan(searches, declined, context);
}

// admissible_shifts of the lengths last asked for: the pairs of a row mostly share both.
struct RecentRange {
    float minCommon;
    int lenA = -1, lenB = -1;
    int first = 1, last = 0;  // apart, not as a ShiftRange: a partial store of one
                              // would stall the whole load that follows

    ShiftRange of(FirstTrackLengths lengths) {
        if (lengths.lenA != lenA || lengths.lenB != lenB) {
            lenA = lengths.lenA;
            lenB = lengths.lenB;
            const ShiftRange range = admissible_shifts(lenA, lenB, minCommon);
            first = range.first;
            last = range.last;
        }
        return {first, last};
    }
};

// The lanes' choice for the pairs of a many-pair call, with the checks hoisted: those of
// the call once, those of the first sequence once for a run of pairs with the same
// first (a row of the fill, a merged cluster's line), the second's per pair. Takes a
// pair only where choose_strategy would give it the lanes; the others go to the rule.
class LanePairs {
public:
    explicit LanePairs(const SearchContext& context)
        : data_(context.data),
          set_(context.set),
          scoreType_(context.settings.scoreType),
          mirroring_(context.settings.usemirroring != 0),
          possible_(!is_plain(context.set) && scoreType_ >= 0 && scoreType_ <= 3 && data_.ntracks != nullptr &&
                    (!mirroring_ || data_.mirrored != nullptr)) {}

    // Whether the lanes take pair (a, b), and if so its search into *search.
    bool take(int a, int b, RecentRange& ranges, ScoreEntry* out, PairSearch* search) {
        if (!possible_) return false;
        if (a != first_position_) {
            first_position_ = a;
            ntracks_ = data_.ntracks[a];
            first_ = data_.direct + a * ntracks_;
            first_short_ = ntracks_ > 0 && all_short(first_, ntracks_);
        }
        if (!first_short_) return false;
        const SearchTrack* second = data_.direct + b * ntracks_;
        if (!all_short(second, ntracks_)) return false;
        if (mirroring_ && !all_short(data_.mirrored + b * ntracks_, ntracks_)) return false;
        const FirstTrackLengths lengths{first_->length, second->length};
        const ShiftRange range = ranges.of(lengths);
        if (!within_lanes_reach(range)) return false;
        if (set_.lanes < 16 && filter_pays(set_, lengths, range, scoreType_)) return false;
        *search = PairSearch{PairTracks{&data_, a, b, ntracks_}, lengths, range, out};
        return true;
    }

private:
    const SearchTracks& data_;
    const InstructionSet& set_;
    int scoreType_;
    bool mirroring_;
    bool possible_;
    int first_position_ = -1;
    ptrdiff_t ntracks_ = 0;
    const SearchTrack* first_ = nullptr;
    bool first_short_ = false;
};

// A many-pair call gathers at most this many searches per strategy before it runs them.
constexpr int BATCH = 64;
constexpr int STRATEGIES = 4;

}  // namespace

ScoreEntry bestScore(const SearchTracks& data, const SearchSettings& settings, int a, int b) {
    ScoreEntry out{};
    PairSearch search = pair_search(data, settings.minCommon, a, b, &out);
    const SearchContext context{data, settings, search_instruction_set()};
    search_with(choose_strategy(search, context, false), &search, 1, context);
    return out;
}

// The lanes' searches go to their vectors as they come; the others are sorted by
// strategy and run a batch at a time.
void bestScores(const SearchTracks& data, const SearchSettings& settings, const SequencePair* pairs, int count,
                ScoreEntry* out) {
    const SearchContext context{data, settings, search_instruction_set()};
    RecentRange ranges{settings.minCommon};
    LanePairs lane_pairs(context);
    LaneBatch lanes(context);
    PairSearch sorted[STRATEGIES][BATCH];
    int sizes[STRATEGIES] = {};
    const auto run = [&](int s) {
        if (sizes[s] == 0) return;
        search_with(static_cast<Strategy>(s), sorted[s], sizes[s], context);
        sizes[s] = 0;
    };
    for (int k = 0; k < count; ++k) {
        // The two positions read apart: a load of the pair whole is split through memory.
        const int a = pairs[k].first;
        const int b = pairs[k].second;
        PairSearch taken;
        if (lane_pairs.take(a, b, ranges, &out[k], &taken)) {
            lanes.add(taken);
            continue;
        }
        const PairTracks tracks = pair_tracks(data, a, b);
        const FirstTrackLengths lengths = tracks.first_lengths();
        const PairSearch search{tracks, lengths, ranges.of(lengths), &out[k]};
        const Strategy strategy = choose_strategy(search, context, true);
        if (strategy == Strategy::lanes) {
            lanes.add(search);
            continue;
        }
        const int s = static_cast<int>(strategy);
        sorted[s][sizes[s]++] = search;
        if (sizes[s] == BATCH) run(s);
    }
    lanes.flush();
    for (int s = 0; s < STRATEGIES; ++s) run(s);
}

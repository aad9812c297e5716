// The strategies of the best shift search and what they share: one search as every
// strategy takes it (its tracks, its shifts, formed once, and where its result goes),
// and the one interface each strategy implements. shift_search.cpp chooses among them
// (choose_strategy); docs/architecture.md describes them.
#pragma once

#include <cstddef>

#include "compare/instruction_set.h"
#include "compare/search_settings.h"
#include "compare/search_track.h"
#include "compare/shift_range.h"
#include "core/records.h"

// The tracks of one search: track t of the first sequence, of the second and of the
// second's mirrored copy, as views. From the dense views of the search data where it
// holds them, else seen through views of the records; the same fields either way.
// Small and trivial (searches are sorted by strategy into arrays that no call clears):
// the data and the positions.
struct PairTracks {
    const SearchTracks* data;
    int first_position;
    int second_position;
    ptrdiff_t ntracks;  // N, the first sequence's, used for both

    bool dense() const { return data->ntracks != nullptr; }
    SearchTrack first(ptrdiff_t t) const {
        const ptrdiff_t p = first_position * ntracks + t;
        return dense() ? data->direct[p] : search_track_of(data->tracks[p]);
    }
    // Track t of the second sequence (side 0) or of its mirrored copy (side 1).
    SearchTrack second(int side, ptrdiff_t t) const {
        const ptrdiff_t p = second_position * ntracks + t;
        if (dense()) return side == 0 ? data->direct[p] : data->mirrored[p];
        return search_track_of(side == 0 ? data->tracks[p] : data->mirrorTracks[p]);
    }
    // Track 0 of each side's N consecutive dense views (dense data only; the mirrored
    // ones only where the data hold them).
    const SearchTrack* first_views() const { return data->direct + first_position * ntracks; }
    const SearchTrack* second_views() const { return data->direct + second_position * ntracks; }
    const SearchTrack* mirrored_views() const {
        return data->mirrored != nullptr ? data->mirrored + second_position * ntracks : nullptr;
    }
    // trk_len of track 0 of the two sequences, which alone choose the shifts; 0 for
    // both when the first sequence has no tracks (no track 0 to read).
    FirstTrackLengths first_lengths() const {
        if (ntracks <= 0) return {0, 0};
        if (dense()) return {first_views()->length, second_views()->length};
        return {first(0).length, second(0, 0).length};
    }
};

// Inline: built for every search of a many-pair call, and a copy of it returned
// through memory would be read back wider than it was written, which stalls.
inline PairTracks pair_tracks(const SearchTracks& data, int a, int b) {
    const ptrdiff_t N = data.ntracks != nullptr ? data.ntracks[a] : data.sequences[a].ntracks;
    return PairTracks{&data, a, b, N};
}

// One search: the pair's tracks, the lengths of their first tracks and the admissible
// shifts they give, and where its result goes.
struct PairSearch {
    PairTracks tracks;
    FirstTrackLengths lengths;
    ShiftRange range;
    ScoreEntry* out;
};

// The search of pair (a, b) into *out, its shifts formed from its first tracks.
PairSearch pair_search(const SearchTracks& data, float minCommon, int a, int b, ScoreEntry* out);

// What every search of a call shares.
struct SearchContext {
    const SearchTracks& data;
    const SearchSettings& settings;
    const InstructionSet& set;  // the kernels; the plain strategy needs none
};

// The interface of every strategy: searches searches[0 ... count - 1], writing the
// result of each it takes to its out, once; moves those it declines to the front, in
// their order, and returns their number. A declined search is the scan's, which
// declines none. Every strategy gives the plain search's result bit for bit.
using SearchStrategy = int (*)(PairSearch* searches, int count, const SearchContext& context);

// The plain search of the measures (shift_search_reference.h), from the records.
int search_plain(PairSearch* searches, int count, const SearchContext& context);
// Every shift's sequence score from the set's track scores kernel, then the plain
// search's scan (search_scan.cpp).
int search_scan(PairSearch* searches, int count, const SearchContext& context);
// The FFT candidate filter (search_filter.cpp): declines where it cannot vouch for its
// bounds or does not narrow the search to a quarter of its shifts.
int search_filter(PairSearch* searches, int count, const SearchContext& context);
// Short pairs several at a time, one per vector lane (short_pair_lanes.h,
// lane_batch.h); needs the dense views. A pair whose prepared values are not all finite
// it hands to the scan itself, so it declines none.
int search_lanes(PairSearch* searches, int count, const SearchContext& context);

// What the filter did with one search, for the tests and benchmarks.
struct FilterOutcome {
    bool searched;   // whether *out was written
    int candidates;  // shifts (direct and mirrored counted apart) left to score exactly
    int items;       // shifts of the search (direct and mirrored counted apart)
};
FilterOutcome filter_search(const PairSearch& search, const SearchContext& context);

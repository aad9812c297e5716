// The best shift search through a candidate filter. Intervals that hold the plain
// kernel's sequence score at every shift (score_intervals.h) rule out each shift whose
// interval lies wholly below another's: it scores strictly below the winner. The
// exact kernel scores the few shifts left, and the plain scan's tie rules choose among
// them, in the plain scan's order.
#pragma once

#include "compare/search_track.h"
#include "compare/shift_kernel.h"
#include "compare/shift_range.h"
#include "core/records.h"

struct FilterOutcome {
    bool searched;   // whether *out was written
    int candidates;  // shifts (direct and mirrored counted apart) left to score exactly
    int items;       // shifts of the search (direct and mirrored counted apart)
};

// bestScore_with_kernel's result, through the filter. Declines (searched false, *out
// untouched) where the filter cannot vouch for its intervals or does not narrow the
// search to at most a quarter of its shifts; the caller then scans every shift.
FilterOutcome bestScore_filtered(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                                 const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                                 int usemirroring, int normType, int scoreType);

// The same search over the views of the search data (data.ntracks set), over the range
// of shifts that admissible_shifts gives for their first tracks.
FilterOutcome bestScore_filtered_over(TrackScoresKernel kernel, const SearchTracks& data, ShiftRange range,
                                      ScoreEntry* out, int a, int b, int usemirroring, int normType,
                                      int scoreType);

// Whether the filter is expected to be faster than scanning every shift, from the
// first tracks' lengths, the range and the style (as measured by the kernel benchmarks).
bool shift_filter_pays(int lenA, int lenB, ShiftRange range, int scoreType);

// bestScore_filtered where shift_filter_pays; true when it wrote *out.
bool bestScore_through_filter(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                              const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                              int usemirroring, int normType, int scoreType);

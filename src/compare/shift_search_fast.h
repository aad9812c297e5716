// The vectorised best shift search: every shift's sequence score formed from a track
// scores kernel, then scanned as the plain search scans.
#pragma once

#include "compare/search_track.h"
#include "compare/shift_kernel.h"
#include "compare/shift_range.h"
#include "core/records.h"

// sums[k] = calcSeqScore(..., first + k, ...) for k = 0 ... count - 1: the kernel's
// track scores added in track order to a sum that starts from +0.
void sequence_scores(TrackScoresKernel kernel, const Sequence* sequences, const Track* poolA,
                     const Track* poolB, int a, int b, int first, int count, int normType,
                     int scoreType, float* sums);

// bestScore with the track scores of the given kernel.
void bestScore_with_kernel(TrackScoresKernel kernel, const Sequence* sequences, const Track* tracks,
                           const Track* mirrorTracks, ScoreEntry* out, int a, int b, float minCommon,
                           int usemirroring, int normType, int scoreType);

// trk_len of track 0 of the two sequences, from the views; 0 for both when the first
// sequence has no tracks.
FirstTrackLengths first_track_lengths(const SearchTracks& data, int a, int b);

// The same search over the views of the search data (data.ntracks set), over the range
// of shifts that admissible_shifts gives for their first tracks.
void bestScore_with_kernel_over(TrackScoresKernel kernel, const SearchTracks& data, ShiftRange range,
                                ScoreEntry* out, int a, int b, int usemirroring, int normType,
                                int scoreType);

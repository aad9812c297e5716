// Merging one track of each of two sequences into one track of their cluster.
// Positions are counted in A's coordinates: at shift s, position i of A faces position
// i + s of B. Settings read: mergeStyle, weighting, cuts (core/state.h).
#pragma once

#include <cstdint>

#include "core/records.h"

// The weight at `position` as a signed 16-bit whole number: `defaultWeight` outside
// 0 ... trk_len - 1, otherwise the stored weight truncated toward zero. Magnitudes beyond
// the 16-bit range saturate at -32768 or 32767 (never wrap); NaN counts as 0. Merged
// weights are stored as whole sums that may lie beyond that range (20000 + 20000 stores
// 40000, read back as 32767).
int16_t getTrackWeight(const Track& track, int position, int16_t defaultWeight);

// A side without a value counts as 0 of weight 1 (mergeStyle 0). Writes dst's values,
// weights and trk_len over the merge range and compacts the present positions.
void averageMerge(Track& dst, const Track& A, const Track& B, int s);

// A side without a value is ignored (mergeStyle 1). Otherwise as averageMerge.
void semiAverageMerge(Track& dst, const Track& A, const Track& B, int s);

// Merges A and B at shift s into the fresh track dst by mergeStyle, trims thinly
// covered ends by cuts, copies A's name and refreshes dst's statistics. cutstart and
// cutend receive the positions trimmed at each end (0 when nothing is trimmed).
// An invalid mergeStyle is fatal.
void mergeTrack(Track& dst, const Track& A, const Track& B, int s, int& cutstart, int& cutend);

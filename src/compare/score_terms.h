// The arithmetic of the four score styles, term by term, written once: how a value is
// prepared, how a term is formed from two prepared values, how a track score is
// finished from its sum, the deviation floor and the divisor. The plain measures
// (similarity.cpp) are written with these; the kernels (shift_kernel_body.inc) prepare
// and finish with them; the bounds (score_intervals.cpp) take the floor and the divisor
// from here.
//
// Places that keep a second encoding for speed, each held to the plain measures bit for
// bit by the tests named (a drift fails them):
// - shift_kernel_body.inc: the sums of terms, blocked over vectors of shifts
//   (product_sums, squared_difference_sums, widened_squared_difference_sums), and the
//   factor T div O of style 2 through a double division (quotient);
//   ShiftKernels.EveryTrackScoreMatchesThePlainMeasure (every target and the emulated
//   16-lane blocking, tests/compare/shift_kernel_test.cpp) and fuzz_shift_search.
// - short_lane_body.inc: every operation here in vector form, one pair per lane
//   (prepare_rows, lane_divisors, lane_quotients, finished_score, the sums of the
//   blocks); ShortPairLanes.* (tests/compare/short_pair_lanes_test.cpp).
// - score_intervals.cpp: approximations in double of the prepared values and the
//   finished scores, with bounds on their error (not the same bits by design: the
//   filter only excludes shifts); ScoreIntervals.* and FilteredSearch.*
//   (tests/compare/shift_filter_test.cpp).
// Functions of internal linkage: the files built for an instruction set inline them
// into their own code.
#pragma once

#include "compare/similarity.h"
#include "core/records.h"

namespace {

// The deviation style 3 divides by: the track's, at least DEVIATION_FLOOR.
inline float floored_deviation(float deviation) { return deviation > DEVIATION_FLOOR ? deviation : DEVIATION_FLOOR; }

// The divisor D from the statistic a normalisation names: max(1, |b|), so never below
// 1; a statistic that is not a number gives 1 (the comparison fails on NaN).
inline float divisor_from(float b) {
    const float magnitude = __builtin_fabsf(b);
    return magnitude > 1.0f ? magnitude : 1.0f;
}

// Prepared values: v / D for styles 1 and 2, the standardised value for style 3.
inline float scaled_value(float v, float D) { return v / D; }
inline float standardised_value(float v, float avg, float deviation) { return (v - avg) / deviation; }

// Terms: a product (styles 0 and 3), a squared difference (style 1), and style 2's
// square added to the running sum widened to double and rounded back.
inline float product_term(float a, float b) { return a * b; }
inline float squared_difference_term(float a, float b) {
    const float difference = a - b;
    return difference * difference;
}
inline float add_widened_square(float sum, float difference) {
    return static_cast<float>(static_cast<double>(sum) +
                              static_cast<double>(difference) * static_cast<double>(difference));
}

// Overlap O and union T of tracks of lengths lenA and lenB at shift s: O is 0 where
// they only touch and negative where they lie apart.
inline int overlap_length(int s, int lenA, int lenB) {
    const int end = lenA < lenB - s ? lenA : lenB - s;
    const int start = 0 > -s ? 0 : -s;
    return end - start;
}
inline int union_length(int s, int lenA, int lenB) {
    const int end = lenA > lenB - s ? lenA : lenB - s;
    const int start = 0 < -s ? 0 : -s;
    return end - start;
}

// Track scores finished from their sums, per style.
inline float finished_cross_correlation(float sum, float D) { return sum / D; }
inline float finished_squared_difference(float sum) { return -sum; }
// factor = T div O (rounded down), read only for O > 0.
inline float finished_average_squared_difference(float sum, int overlap, int factor) {
    if (overlap < 0) return 0.0f;
    if (overlap == 0) return SENTINEL_SCORE;
    return -(static_cast<float>(factor) * sum);
}
inline float finished_correlation(float sum, int overlap) {
    return overlap < 2 ? SENTINEL_SCORE : sum / static_cast<float>(overlap - 1);
}

}  // namespace

// The constants and small operations of the interval bounds (score_intervals.cpp proves
// them), shared by the generic part of the filter and its vector steps
// (filter_body.inc). Functions of internal linkage: the files built for an instruction
// set inline them into their own code.
#pragma once

#include "core/records.h"

// 1 / (O - 1) for the overlaps O of style 3, and 0 where O < 2 (score_intervals.cpp).
struct OverlapReciprocals {
    double of[MAX_TRACK_LENGTH + 1];
};
extern const OverlapReciprocals OVERLAP_RECIPROCALS;

namespace {

constexpr double UNIT = 0x1p-24;
constexpr double WIDENED_UNIT = 0x1p-24 + 0x1p-52;
constexpr double UNDERFLOW = 0x1p-149;
constexpr double PREFIX_ERROR = 0x1p-40;
constexpr double SUM_SLACK = 0x1p-36;
constexpr double BOUND_SLACK = 1.0 + 0x1p-20;
constexpr float LARGEST_VALUE = 0x1p44f;
constexpr double SENTINEL = SENTINEL_SCORE;

// An upper bound on gamma_m without a division: for m * unit <= 2^-8 (m up to 2^16,
// as many terms as any sum here has, track pairs included), 1 / (1 - m * unit) <= 1 + 2^-7.
inline double gamma(int m, double unit) { return m * unit * (1.0 + 0x1p-7); }

inline int smaller(int x, int y) { return x < y ? x : y; }
inline int larger(int x, int y) { return x > y ? x : y; }

// Four shifts per vector: two vectors of the baseline instruction set, one of AVX2.
typedef double FourDoubles __attribute__((vector_size(32)));

// The radius of the interval at a shift (or at four: the same operations on each
// element, so the same bits).
template <typename T>
[[gnu::always_inline]] inline void radius_into(T& radius, const T& error, const T& magnitude, double spread) {
    radius = (error + spread * magnitude) * BOUND_SLACK;
}

[[gnu::always_inline]] inline double radius_of(double error, double magnitude, double spread) {
    double radius;
    radius_into(radius, error, magnitude, spread);
    return radius;
}

inline double spread_of(int pairs) { return gamma(pairs, UNIT) + SUM_SLACK; }

}  // namespace

// How well two tracks agree when the second is laid against the first at a shift.
// Shift convention: at shift s, position i of the first track A faces position i + s of
// the second track B. Everything is single precision, sums start from +0 and run in
// increasing position order with every step rounded; the fast shift search reproduces
// these bits, so the order of operations here must not change.
#pragma once

#include "core/records.h"

// The deviation floor of the correlation style.
constexpr float DEVIATION_FLOOR = 0.000001f;

// Overlap [startIoverlap, endIoverlap) and union [startItotal, endItotal) of the two
// tracks in A's coordinates. The overlap length is 0 when the tracks only touch and
// negative when they lie apart.
int startIoverlap(int s);
int endIoverlap(int s, const Track& A, const Track& B);
int startItotal(int s);
int endItotal(int s, const Track& A, const Track& B);

// The divisor D of a normalisation (never below 1): none, the larger average by sign,
// the sum of both sums, or the larger absolute maximum (3 and every other value).
float normalisationDivisor(const Track& A, const Track& B, int normType);
// The same divisor from the statistics alone, for copies of the tracks' fields.
struct PairStatistics {
    float avgA, avgB, sumA, sumB, maxA, maxB;
};
float divisor_of_statistics(const PairStatistics& p, int normType);

// Sum over the overlap of A[i] * B[i + s]; 0 when the overlap is empty.
float crossCorrelate(const Track& A, const Track& B, int s);
// Sum over the union of (a/D - b/D)^2, a track counting 0 where it does not reach.
float squaredDiff(const Track& A, const Track& B, int s, float D);
// -(T div O) times the overlap's sum of squared scaled differences, the running sum
// kept in single precision and widened to double for every addition. 0 for tracks
// that lie apart; the sentinel score for tracks that only touch (an empty overlap is
// no match).
float averageSquaredDiff(const Track& A, const Track& B, int s, float D);
// Sum over the overlap of the products of the standardised values (the whole tracks'
// avg and floored deviation) divided by O - 1; the sentinel score when O < 2.
float pearsonCorrelate(const Track& A, const Track& B, int s);

// The score of B against A at shift s under a score style: 0 cross-correlation / D,
// 1 -squaredDiff, 2 averageSquaredDiff, 3 pearsonCorrelate, any other the sentinel.
float calcTrkScore(const Track& A, const Track& B, int s, int normType, int scoreType);

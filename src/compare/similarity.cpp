#include "compare/similarity.h"

#include "compare/score_terms.h"

namespace {

int smaller(int x, int y) { return x < y ? x : y; }
int larger(int x, int y) { return x > y ? x : y; }

// Adds (v/D)^2 for the values [from, to) of one track alone. (v/D - 0/D) is v/D and
// (0/D - v/D) is -(v/D): either way the square has the bits of (v/D)^2.
float add_lone_squares(float sum, const float* values, int from, int to, float D) {
    for (int k = from; k < to; ++k) {
        const float scaled = scaled_value(values[k], D);
        sum += product_term(scaled, scaled);
    }
    return sum;
}

}  // namespace

int startIoverlap(int s) { return larger(0, -s); }
int endIoverlap(int s, const Track& A, const Track& B) { return smaller(A.trk_len, B.trk_len - s); }
int startItotal(int s) { return smaller(0, -s); }
int endItotal(int s, const Track& A, const Track& B) { return larger(A.trk_len, B.trk_len - s); }

// The one definition of the divisor: normalisationDivisor, the views' divisor_of_views
// and the bounds read it from here; the lane search keeps it in vector form
// (lane_divisors in short_lane_body.inc, held to it by short_pair_lanes_test.cpp).
float divisor_of_statistics(const PairStatistics& p, int normType) {
    switch (normType) {
        case 0:
            return 1.0f;
        case 1:
            return divisor_from(p.avgA > p.avgB ? p.avgA : p.avgB);
        case 2:
            return divisor_from(p.sumA + p.sumB);
        default:
            return divisor_from(p.maxA > p.maxB ? p.maxA : p.maxB);
    }
}

float normalisationDivisor(const Track& A, const Track& B, int normType) {
    return divisor_of_statistics({A.avg, B.avg, A.sum, B.sum, A.max, B.max}, normType);
}

float crossCorrelate(const Track& A, const Track& B, int s) {
    float sum = 0.0f;
    const int end = endIoverlap(s, A, B);
    for (int i = startIoverlap(s); i < end; ++i) sum += product_term(A.trk[i], B.trk[i + s]);
    return sum;
}

// Three runs in increasing position order, so that no position needs a coverage test:
// the stretch covered by the track that starts first, the overlap, the stretch covered
// by the track that ends last. Tracks that touch or lie apart are two lone runs; the
// positions between them add nothing.
float squaredDiff(const Track& A, const Track& B, int s, float D) {
    const int lenA = A.trk_len;
    const int lenB = B.trk_len;
    const int lo = startIoverlap(s);
    const int hi = endIoverlap(s, A, B);
    float sum = 0.0f;
    if (hi <= lo) {
        if (-s < 0) {  // B lies at lower positions of A's frame
            sum = add_lone_squares(sum, B.trk, 0, lenB, D);
            return add_lone_squares(sum, A.trk, 0, lenA, D);
        }
        sum = add_lone_squares(sum, A.trk, 0, lenA, D);
        return add_lone_squares(sum, B.trk, 0, lenB, D);
    }
    // Before the overlap: the start of whichever track starts first (at most one of
    // the two runs is not empty).
    sum = add_lone_squares(sum, B.trk, 0, lo + s, D);
    sum = add_lone_squares(sum, A.trk, 0, lo, D);
    for (int i = lo; i < hi; ++i) {
        sum += squared_difference_term(scaled_value(A.trk[i], D), scaled_value(B.trk[i + s], D));
    }
    // After the overlap: the rest of whichever track ends last.
    if (lenB - s > lenA) return add_lone_squares(sum, B.trk, hi + s, lenB, D);
    return add_lone_squares(sum, A.trk, hi, lenA, D);
}

float averageSquaredDiff(const Track& A, const Track& B, int s, float D) {
    const int lo = startIoverlap(s);
    const int hi = endIoverlap(s, A, B);
    const int overlap = hi - lo;
    if (overlap < 0) return 0.0f;
    if (overlap == 0) return SENTINEL_SCORE;
    float sum = 0.0f;
    for (int i = lo; i < hi; ++i) {
        sum = add_widened_square(sum, scaled_value(A.trk[i], D) - scaled_value(B.trk[i + s], D));
    }
    const int total = endItotal(s, A, B) - startItotal(s);
    return finished_average_squared_difference(sum, overlap, total / overlap);  // both positive: rounds down
}

float pearsonCorrelate(const Track& A, const Track& B, int s) {
    const int lo = startIoverlap(s);
    const int hi = endIoverlap(s, A, B);
    if (hi - lo < 2) return SENTINEL_SCORE;
    const float deviationA = floored_deviation(A.deviation);
    const float deviationB = floored_deviation(B.deviation);
    float sum = 0.0f;
    for (int i = lo; i < hi; ++i) {
        sum += product_term(standardised_value(A.trk[i], A.avg, deviationA),
                            standardised_value(B.trk[i + s], B.avg, deviationB));
    }
    return finished_correlation(sum, hi - lo);
}

float calcTrkScore(const Track& A, const Track& B, int s, int normType, int scoreType) {
    const float D = normalisationDivisor(A, B, normType);
    switch (scoreType) {
        case 0:
            return finished_cross_correlation(crossCorrelate(A, B, s), D);
        case 1:
            return finished_squared_difference(squaredDiff(A, B, s, D));
        case 2:
            return averageSquaredDiff(A, B, s, D);
        case 3:
            return pearsonCorrelate(A, B, s);
        default:
            return SENTINEL_SCORE;
    }
}

#include "compare/similarity.h"

#include <cmath>

namespace {

int smaller(int x, int y) { return x < y ? x : y; }
int larger(int x, int y) { return x > y ? x : y; }

// max(1, |b|); a statistic that is not a number leaves the values unscaled.
float divisor_from(float b) {
    const float magnitude = std::fabs(b);
    return magnitude > 1.0f ? magnitude : 1.0f;
}

float floored_deviation(float deviation) {
    return deviation > DEVIATION_FLOOR ? deviation : DEVIATION_FLOOR;
}

// Adds (v/D)^2 for the values [from, to) of one track alone. (v/D - 0/D) is v/D and
// (0/D - v/D) is -(v/D): either way the square has the bits of (v/D)^2.
float add_lone_squares(float sum, const float* values, int from, int to, float D) {
    for (int k = from; k < to; ++k) {
        const float scaled = values[k] / D;
        sum += scaled * scaled;
    }
    return sum;
}

}  // namespace

int startIoverlap(int s) { return larger(0, -s); }
int endIoverlap(int s, const Track& A, const Track& B) { return smaller(A.trk_len, B.trk_len - s); }
int startItotal(int s) { return smaller(0, -s); }
int endItotal(int s, const Track& A, const Track& B) { return larger(A.trk_len, B.trk_len - s); }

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
    for (int i = startIoverlap(s); i < end; ++i) sum += A.trk[i] * B.trk[i + s];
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
        const float difference = A.trk[i] / D - B.trk[i + s] / D;
        sum += difference * difference;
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
        const float difference = A.trk[i] / D - B.trk[i + s] / D;
        // The running sum is widened for the addition and rounded back at every step.
        sum = static_cast<float>(static_cast<double>(sum) +
                                 static_cast<double>(difference) * static_cast<double>(difference));
    }
    const int total = endItotal(s, A, B) - startItotal(s);
    const int factor = total / overlap;  // both positive: rounds down
    return -(static_cast<float>(factor) * sum);
}

float pearsonCorrelate(const Track& A, const Track& B, int s) {
    const int lo = startIoverlap(s);
    const int hi = endIoverlap(s, A, B);
    if (hi - lo < 2) return SENTINEL_SCORE;
    const float deviationA = floored_deviation(A.deviation);
    const float deviationB = floored_deviation(B.deviation);
    float sum = 0.0f;
    for (int i = lo; i < hi; ++i) {
        const float standardA = (A.trk[i] - A.avg) / deviationA;
        const float standardB = (B.trk[i + s] - B.avg) / deviationB;
        sum += standardA * standardB;
    }
    return sum / static_cast<float>(hi - lo - 1);
}

float calcTrkScore(const Track& A, const Track& B, int s, int normType, int scoreType) {
    const float D = normalisationDivisor(A, B, normType);
    switch (scoreType) {
        case 0:
            return crossCorrelate(A, B, s) / D;
        case 1:
            return -squaredDiff(A, B, s, D);
        case 2:
            return averageSquaredDiff(A, B, s, D);
        case 3:
            return pearsonCorrelate(A, B, s);
        default:
            return SENTINEL_SCORE;
    }
}

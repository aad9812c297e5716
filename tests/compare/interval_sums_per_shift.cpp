// The pair's intervals formed one shift at a time, as the filter formed them before its
// steps ran over blocks of shifts: the definition those steps are checked against bit
// for bit.
#include "interval_sums_per_shift.h"

#include <cmath>

#include "compare/fft_correlation.h"
#include "compare/interval_bounds.h"
#include "compare/prepared_track.h"
#include "compare/score_intervals.h"

namespace {

// Adds a pair's approximation and error bound at k, or, for the first pair of a side,
// sets them (the sums are not cleared beforehand).
template <bool FIRST>
void put(IntervalSums& sums, int k, double approx, double error) {
    const double magnitude = std::fabs(approx) + error;
    if (FIRST) {
        sums.approx[k] = approx;
        sums.error[k] = error;
        sums.magnitude[k] = magnitude;
    } else {
        sums.approx[k] += approx;
        sums.error[k] += error;
        sums.magnitude[k] += magnitude;
    }
}

// Runs overlapping(k, s, X) for the shifts s = first + k at which the pair overlaps
// (-lenA < s < lenB), X being the correlation there (c[s], or c[size + s] for s < 0),
// and apart(k, s) for the others: loops without branches on the overlap.
template <typename Overlapping, typename Apart>
void over_shifts(const double* c, int size, int lenA, int lenB, int first, int count,
                        Overlapping overlapping, Apart apart) {
    const int last = first + count - 1;
    const int begin = larger(first, 1 - lenA), end = smaller(last, lenB - 1);  // inclusive
    if (begin > end || lenA == 0 || lenB == 0) {
        for (int s = first; s <= last; ++s) apart(s - first, s);
        return;
    }
    for (int s = first; s < begin; ++s) apart(s - first, s);
    const double* below = c + size;
    for (int s = begin; s <= smaller(end, -1); ++s) overlapping(s - first, s, below[s]);
    for (int s = larger(begin, 0); s <= end; ++s) overlapping(s - first, s, c[s]);
    for (int s = end + 1; s <= last; ++s) apart(s - first, s);
}

// Overlap sums of squares, widened by their error bound and kept non-negative.
inline double overlap_squares(const PreparedTrack& p, int from, int to, double error) {
    const double sum = p.squares[to] - p.squares[from];
    return (sum > 0.0 ? sum : 0.0) + error;
}

template <bool FIRST>
void add_product_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size,
                       int first, int count, int style, float D, IntervalSums& sums) {
    const int lenA = x.len, lenB = y.len;
    const double fft_error = FFT_CORRELATION_ERROR * x.norm * y.norm;
    const double x_error = PREFIX_ERROR * x.squares[lenA], y_error = PREFIX_ERROR * y.squares[lenB];
    // sum |x y| <= sqrt(Sx Sy) <= (w Sx + Sy / w) / 2 for any w > 0; w = ||y|| / ||x||
    // makes it sqrt(Sx Sy) wherever the overlap holds the two tracks' energies in their
    // whole tracks' ratio. Without energy in a track every product is 0.
    const bool energy = x.norm > 0.0 && y.norm > 0.0;
    const double wx = energy ? 0.5 * y.norm / x.norm : 0.0;
    const double wy = energy ? 0.5 * x.norm / y.norm : 0.0;
    const double inverse_D = 1.0 / static_cast<double>(D);
    const bool correlation = style == 3;
    const auto overlapping = [&](int k, int s, double X) {
        const int lo = larger(0, -s), hi = smaller(lenA, lenB - s);
        int overlap = hi - lo;
        const double inverse = correlation ? OVERLAP_RECIPROCALS.of[overlap] : inverse_D;
        // The whole tracks' sums at every shift; style 0 the bound of its largest overlap.
        if (!correlation) overlap = smaller(lenA, lenB);
        const double absolute = wx * overlap_squares(x, 0, lenA, x_error) + wy * overlap_squares(y, 0, lenB, y_error);
        const double rounding = gamma(overlap + 2, UNIT) * absolute + 3 * overlap * UNDERFLOW;
        const bool sentinel = correlation && overlap < 2;
        put<FIRST>(sums, k, sentinel ? SENTINEL : X * inverse,
                   sentinel ? 0.0 : (fft_error + rounding) * inverse + UNDERFLOW);
    };
    // Apart, style 0 is exactly 0 and style 3 exactly the sentinel.
    const double apart_score = correlation ? SENTINEL : 0.0;
    over_shifts(c, size, lenA, lenB, first, count, overlapping,
                [&](int k, int) { put<FIRST>(sums, k, apart_score, 0.0); });
}

template <bool FIRST>
void add_union_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size,
                     int first, int count, IntervalSums& sums) {
    const int lenA = x.len, lenB = y.len;
    const double totals = x.squares[lenA] + y.squares[lenB];
    const double prefix_error = PREFIX_ERROR * totals;
    const double approximation = 2.0 * FFT_CORRELATION_ERROR * x.norm * y.norm + prefix_error;
    const auto bound = [&](int k, double r, double approximation_error, int terms) {
        const double upper = r + approximation_error > 0.0 ? r + approximation_error : 0.0;
        put<FIRST>(sums, k, -r, approximation_error + gamma(terms + 3, UNIT) * upper + 2 * terms * UNDERFLOW);
    };
    over_shifts(
        c, size, lenA, lenB, first, count,
        [&](int k, int s, double X) {
            const int overlap = smaller(lenA, lenB - s) - larger(0, -s);
            bound(k, totals - 2.0 * X, approximation, lenA + lenB - overlap);
        },
        [&](int k, int) { bound(k, totals, prefix_error, lenA + lenB); });
}

template <bool FIRST>
void add_overlap_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size,
                       int first, int count, IntervalSums& sums) {
    const int lenA = x.len, lenB = y.len;
    const double totals = x.squares[lenA] + y.squares[lenB];
    const double approximation = 2.0 * FFT_CORRELATION_ERROR * x.norm * y.norm + PREFIX_ERROR * totals;
    over_shifts(
        c, size, lenA, lenB, first, count,
        [&](int k, int s, double X) {
            const int lo = larger(0, -s), hi = smaller(lenA, lenB - s), overlap = hi - lo;
            const int total = larger(lenA, lenB - s) - smaller(0, -s);
            const double factor = total / overlap;
            const double r = (x.squares[hi] - x.squares[lo]) + (y.squares[hi + s] - y.squares[lo + s]) - 2.0 * X;
            const double upper = r + approximation > 0.0 ? r + approximation : 0.0;
            const double rounding =
                factor * (gamma(overlap + 3, WIDENED_UNIT) * upper + 3 * overlap * UNDERFLOW) + UNDERFLOW;
            put<FIRST>(sums, k, -factor * r, factor * approximation + rounding);
        },
        // Apart exactly 0, touching (O = 0) exactly the sentinel.
        [&](int k, int s) {
            const int overlap = smaller(lenA, lenB - s) - larger(0, -s);
            put<FIRST>(sums, k, overlap == 0 ? SENTINEL : 0.0, 0.0);
        });
}

template <bool FIRST>
void add_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size, int first, int count,
               int style, float D, IntervalSums& sums) {
    switch (style) {
        case 1:
            add_union_style<FIRST>(x, y, c, size, first, count, sums);
            break;
        case 2:
            add_overlap_style<FIRST>(x, y, c, size, first, count, sums);
            break;
        default:
            add_product_style<FIRST>(x, y, c, size, first, count, style, D, sums);
            break;
    }
}

}  // namespace

void add_pair_per_shift(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size, int first,
                        int count, int style, float D, bool first_pair, IntervalSums& sums) {
    if (first_pair) add_style<true>(x, y, c, size, first, count, style, D, sums);
    else add_style<false>(x, y, c, size, first, count, style, D, sums);
}

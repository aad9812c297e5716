#include "compare/score_intervals.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "compare/fft_correlation.h"
#include "compare/score_terms.h"
#include "compare/similarity.h"
#include "compare/wide_clones.h"
#include "core/run_state.h"

// Why the intervals hold the plain kernel's scores.
//
// Notation: u = 2^-24 (single precision), eta = 2^-149 (a bound on the absolute error
// of a product or quotient that underflows; sums and differences of floats are exact
// when they underflow), gamma_m = m*u / (1 - m*u). Every rounded operation gives
// op(1 + d) + e with |d| <= u and |e| <= eta (e = 0 for additions); the float sum of m
// terms t_i, from +0 in any fixed order, is within gamma_(m-1) * sum |t_i| of the exact
// sum; and (1 + gamma_a)(1 + gamma_b) <= 1 + gamma_(a+b).
//
// The kernel's per-value operations (v/D for styles 1 and 2, (v - avg)/dev for style 3)
// are done here exactly as the kernel does them, in single precision: x_i and y_j below
// are those very floats, so their roundings need no bound. What remains is exact real
// arithmetic on x and y, approximated in double precision:
//   X(s)  = sum over the overlap of x_i y_(i+s)     (FFT, error <= F = C ||x|| ||y||,
//                                                    C = FFT_CORRELATION_ERROR; against
//                                                    a mirrored copy, y the direct track's
//                                                    values reversed, the convolution at
//                                                    lenB - 1 - s: the same bound)
//   Sx(s), Sy(s) = overlap sums of x^2, y^2; Px, Py = whole-track sums of squares
//                                                   (prefix sums of exact squares:
//                                                    error <= 2^-40 (Px + Py) each)
// Style 0 (x, y the raw values) and style 3 (standardised values), O >= 1 terms, then
// a division by q = D or q = O - 1:
//   each product is x y (1 + d) + e, so the float sum is within gamma_O sum|xy| + 2 O eta
//   of X, and the quotient within (gamma_(O+2) sum|xy| + 3 O eta) / q + eta of X / q,
//   with sum|xy| <= sqrt(Sx Sy) (Cauchy-Schwarz) <= (w Sx + Sy / w) / 2 for any w > 0. O <= 0 gives exactly 0 (style 0),
//   O < 2 exactly the sentinel (style 3).
// Style 1, R = Px + Py - 2 X (the union's sum of squared differences, X = 0 without an
// overlap), m = lenA + lenB - max(O, 0) terms, each (x - y)^2 or x^2 with up to three
// roundings and an underflow: the float sum is within gamma_(m+3) R + 2 m eta of R.
// Style 2, R = Sx + Sy - 2 X, k = T div O, O >= 1: each step rounds the widened sum
// once in double and once back to single, together a relative error of at most
// u' = 2^-24 + 2^-52 (and eta); the first addition to +0 rounds too. With the rounded
// difference squared exactly in double, the sum is within gamma'_(O+2) R + 2 O eta of
// R, and -(k * sum) within k (gamma'_(O+3) R + 3 O eta) + eta of -k R. O < 0 gives
// exactly 0, O = 0 exactly the sentinel.
// Where a bound needs R it takes max(0, approximation + its error), an upper bound.
//
// A track score f_t thus lies within E_t of its approximation r_t, E_t being the error
// of the approximation (F, the prefix sums' 2^-40 (Px + Py), through the same scale as
// the score) plus the kernel's rounding above. calcSeqScore adds the n track scores in
// single precision from +0: within gamma_n sum |f_t| <= gamma_n sum (|r_t| + E_t) of
// sum f_t. Each approximation is rounded once more in double when it is formed and
// they are summed in double (together below 2^-36 sum |r_t| for up to 2^16 pairs),
// and the bounds themselves are formed with a few dozen roundings in
// double, each relative 2^-53: the radius
//   (sum E_t + (gamma_n + 2^-36) sum (|r_t| + E_t)) (1 + 2^-20)
// covers all of it. Overflow: with |x|, |y| <= V, every intermediate value of every style
// stays below 2^22 V^2 (at most 2049 * 1024 terms of at most (2V)^2 and the factor k),
// so V <= 2^44 keeps every track score below 2^110, and the sum of up to 2^16 of them
// below 2^126: no single-precision operation overflows and every score is finite.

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

// One track's values as the kernel of a style forms them, with what the bounds need.
struct PreparedTrack {
    double values[MAX_TRACK_LENGTH];
    double squares[MAX_TRACK_LENGTH + 1];  // prefix sums: squares[k] = sum of values[0 ... k-1]^2
    int len = 0;
    double norm = 0;  // sqrt(squares[len])
    bool bounded = false;  // every value finite and within LARGEST_VALUE
    double largest = 0;
    Spectrum spectrum = make_spectrum();
    // What the values were prepared from, so that a later search with the same track
    // (a row of searches shares its first sequence, a merge's rescoring the cluster)
    // reuses them and their spectrum.
    const float* source = nullptr;
    int style = -1;
    float parameters[2] = {0, 0};
    float raw[MAX_TRACK_LENGTH];
    unsigned long used = 0;  // when it was last asked for

    ~PreparedTrack() { free_spectrum(spectrum); }
};

// The style's parameters for one side: D for styles 1 and 2, avg and the floored
// deviation for style 3.
void style_parameters(const SearchTrack& t, float D, int style, float* p) {
    p[0] = style == 3 ? t.avg : (style == 0 ? 1.0f : D);
    p[1] = style == 3 ? floored_deviation(t.deviation) : 1.0f;
}

bool prepared_from(const PreparedTrack& p, const SearchTrack& t, int style, const float* parameters) {
    return p.source == t.values && p.style == style && p.len == t.length &&
           std::memcmp(p.parameters, parameters, sizeof p.parameters) == 0 &&
           (t.length == 0 || std::memcmp(p.raw, t.values, sizeof(float) * t.length) == 0);
}

// The per-value operation of the style, one simple loop each, so that they vectorise.
void prepared_values(const float* in, int len, int style, const float* parameters, float* out) {
    const float p0 = parameters[0], p1 = parameters[1];
    if (style == 0) {
        for (int k = 0; k < len; ++k) out[k] = in[k];
    } else if (style == 3) {
        for (int k = 0; k < len; ++k) out[k] = (in[k] - p0) / p1;
    } else {
        for (int k = 0; k < len; ++k) out[k] = in[k] / p0;
    }
}

WIDE_CLONES void prepare(PreparedTrack& p, const SearchTrack& t, int style, const float* parameters) {
    p.source = t.values;
    p.style = style;
    p.len = t.length;
    std::memcpy(p.parameters, parameters, sizeof p.parameters);
    // An empty view's values may be null.
    if (t.length > 0) std::memcpy(p.raw, t.values, sizeof(float) * t.length);
    p.spectrum.size = 0;
    const int len = p.len;
    float v[MAX_TRACK_LENGTH];
    prepared_values(t.values, len, style, parameters, v);
    // The largest magnitude by its bits (their order is the magnitudes' order); an
    // exponent of all ones, a value that is not finite, lies above every finite one.
    uint32_t largest_bits = 0;
    for (int k = 0; k < len; ++k) {
        uint32_t bits;
        std::memcpy(&bits, &v[k], sizeof bits);
        bits &= 0x7FFFFFFFu;
        largest_bits = bits > largest_bits ? bits : largest_bits;
    }
    float largest;
    std::memcpy(&largest, &largest_bits, sizeof largest);
    for (int k = 0; k < len; ++k) p.values[k] = v[k];
    // Prefix sums of the exact squares, four at a time off one running sum: the order
    // of the double additions is free (their error is bounded for any order).
    double running = 0.0;
    p.squares[0] = 0.0;
    int k = 0;
    for (; k + 4 <= len; k += 4) {
        const double q0 = p.values[k] * p.values[k], q1 = p.values[k + 1] * p.values[k + 1];
        const double q2 = p.values[k + 2] * p.values[k + 2], q3 = p.values[k + 3] * p.values[k + 3];
        const double q01 = q0 + q1;
        p.squares[k + 1] = running + q0;
        p.squares[k + 2] = running + q01;
        p.squares[k + 3] = running + (q01 + q2);
        running += q01 + (q2 + q3);
        p.squares[k + 4] = running;
    }
    for (; k < len; ++k) {
        running += p.values[k] * p.values[k];
        p.squares[k + 1] = running;
    }
    p.bounded = largest_bits < 0x7F800000u && largest <= LARGEST_VALUE;
    p.largest = largest;
    p.norm = std::sqrt(running);
}

void ensure_spectrum(PreparedTrack& p, int size) {
    if (p.spectrum.size != size) spectrum_of(p.values, p.len, size, p.spectrum);
}

// A few prepared tracks per thread, the least recently asked for replaced first. One
// search asks for at most three at once (A, A under the mirrored side's parameters, B).
constexpr int KEPT_TRACKS = 4;
struct IntervalScratch {
    PreparedTrack kept[KEPT_TRACKS];
    unsigned long clock = 0;
    double* correlation = make_correlation_buffer();
    double* convolution = make_correlation_buffer();
    ~IntervalScratch() {
        free_correlation_buffer(correlation);
        free_correlation_buffer(convolution);
    }
};
thread_local IntervalScratch interval_scratch;
[[maybe_unused]] const bool registered =
    register_run_state("compare/score_intervals: per-thread prepared tracks", nullptr);

PreparedTrack& prepared(const SearchTrack& t, int style, const float* parameters) {
    IntervalScratch& scratch = interval_scratch;
    PreparedTrack* oldest = &scratch.kept[0];
    for (PreparedTrack& p : scratch.kept) {
        if (prepared_from(p, t, style, parameters)) {
            p.used = ++scratch.clock;
            return p;
        }
        if (p.used < oldest->used) oldest = &p;
    }
    prepare(*oldest, t, style, parameters);
    oldest->used = ++scratch.clock;
    return *oldest;
}

// Adds a pair's approximation and error bound at k, or, for the first pair of a side,
// sets them (the sums are not cleared beforehand).
template <bool FIRST>
[[gnu::always_inline]] inline void put(IntervalSums& sums, int k, double approx, double error) {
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
[[gnu::always_inline]] inline void over_shifts(const double* c, int size, int lenA, int lenB, int first, int count,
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

// 1 / (O - 1) for the overlaps of style 3 (index O), and 0 where O < 2.
struct Reciprocals {
    double of[MAX_TRACK_LENGTH + 1];
    Reciprocals() {
        for (int o = 0; o <= MAX_TRACK_LENGTH; ++o) of[o] = o < 2 ? 0.0 : 1.0 / (o - 1);
    }
};
const Reciprocals reciprocals;

template <bool FIRST>
[[gnu::always_inline]] inline void add_product_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size,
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
        const int lo = larger(0, -s), hi = smaller(lenA, lenB - s), overlap = hi - lo;
        const double inverse = correlation ? reciprocals.of[overlap] : inverse_D;
        const double absolute = wx * overlap_squares(x, lo, hi, x_error) + wy * overlap_squares(y, lo + s, hi + s, y_error);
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
[[gnu::always_inline]] inline void add_union_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size,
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
[[gnu::always_inline]] inline void add_overlap_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size,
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
[[gnu::always_inline]] inline void add_style(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size, int first, int count,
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

// Whether B's values are reversed's in reverse order, bit for bit: a mirrored copy.
bool reverses(const SearchTrack& B, const SearchTrack& reversed) {
    if (B.length != reversed.length) return false;
    const int len = B.length;
    uint32_t differ = 0;
    for (int k = 0; k < len; ++k) {
        uint32_t u, v;
        std::memcpy(&u, &B.values[k], sizeof u);
        std::memcpy(&v, &reversed.values[len - 1 - k], sizeof v);
        differ |= u ^ v;
    }
    return differ == 0;
}

// One side: A (prepared) against one B. Where B is the reversal of a track whose
// spectrum at the size is kept (reversal_of, prepared under the same parameters, so
// its values are y's reversed), the correlation is read off the convolution with that
// spectrum and y needs none of its own. The side's prepared B into *y_out.
WIDE_CLONES
bool add_side(PreparedTrack& x, const SearchTrack& B, const float* parameters, const PreparedTrack* reversal_of,
              int first, int count, int style, float D, bool first_pair, IntervalSums& sums,
              PreparedTrack** y_out) {
    PreparedTrack& y = prepared(B, style, parameters);
    *y_out = &y;
    if (!x.bounded || !y.bounded || x.largest + y.largest > LARGEST_VALUE) return false;
    IntervalScratch& scratch = interval_scratch;
    double* c = scratch.correlation;
    int size = 0;
    if (x.len > 0 && y.len > 0) {
        size = correlation_size(x.len, y.len, first, first + count - 1);
        ensure_spectrum(x, size);
        if (reversal_of != nullptr && reversal_of->spectrum.size == size) {
            // x against y at shift s is the convolution at y.len - 1 - s, for the shifts
            // of the search at which they overlap: into c[s] and c[size + s].
            double* v = scratch.convolution;
            convolve_spectra(x.spectrum, reversal_of->spectrum, v);
            const int end = y.len - 1;
            const int from = larger(first, 1 - x.len), to = smaller(first + count - 1, end);
            for (int s = larger(from, 0); s <= to; ++s) c[s] = v[end - s];
            for (int s = from; s <= smaller(to, -1); ++s) c[size + s] = v[end - s];
        } else {
            ensure_spectrum(y, size);
            correlate_spectra(x.spectrum, y.spectrum, c);
        }
    }
    if (first_pair) add_style<true>(x, y, c, size, first, count, style, D, sums);
    else add_style<false>(x, y, c, size, first, count, style, D, sums);
    return true;
}

}  // namespace

bool add_track_intervals(const SearchTrack& A, const SearchTrack* B, IntervalSums* direct,
                         const SearchTrack* mirroredB, IntervalSums* mirrored, int first, int count, int normType,
                         int scoreType) {
    PreparedTrack* direct_y = nullptr;  // the direct side's B, with its parameters and A's
    float direct_pa[2] = {0, 0}, direct_pb[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const SearchTrack* other = side == 0 ? B : mirroredB;
        if (other == nullptr) continue;
        const float D = divisor_of_views(A, *other, normType);
        if (!std::isfinite(D)) return false;
        float pa[2], pb[2];
        style_parameters(A, D, scoreType, pa);
        style_parameters(*other, D, scoreType, pb);
        // Both sides find A's values and spectrum kept unless their parameters differ;
        // a mirrored copy under the same parameters needs no spectrum of its own.
        PreparedTrack& x = prepared(A, scoreType, pa);
        const bool mirror_of_direct = side == 1 && direct_y != nullptr && std::memcmp(direct_pa, pa, sizeof pa) == 0 &&
                                      std::memcmp(direct_pb, pb, sizeof pb) == 0 && reverses(*other, *B);
        IntervalSums& sums = side == 0 ? *direct : *mirrored;
        PreparedTrack* y = nullptr;
        if (!add_side(x, *other, pb, mirror_of_direct ? direct_y : nullptr, first, count, scoreType, D,
                      sums.fresh, sums, &y)) {
            return false;
        }
        sums.fresh = false;
        direct_y = y;
        std::memcpy(direct_pa, pa, sizeof pa);
        std::memcpy(direct_pb, pb, sizeof pb);
    }
    return true;
}

namespace {

// Four shifts per vector: two vectors of the baseline instruction set, one of AVX2.
typedef double FourDoubles __attribute__((vector_size(32)));

// The radius of the interval at a shift (or at four: the same operations on each
// element, so the same bits).
template <typename T>
inline void radius_into(T& radius, const T& error, const T& magnitude, double spread) {
    radius = (error + spread * magnitude) * BOUND_SLACK;
}

inline double radius_of(double error, double magnitude, double spread) {
    double radius;
    radius_into(radius, error, magnitude, spread);
    return radius;
}

inline double spread_of(int pairs) { return gamma(pairs, UNIT) + SUM_SLACK; }

// The centres and radii of the intervals at shifts k ... k + 3.
inline void four_at(const IntervalSums& sums, int k, double spread, FourDoubles& centre, FourDoubles& radius) {
    FourDoubles error, magnitude;
    std::memcpy(&centre, sums.approx + k, sizeof centre);
    std::memcpy(&error, sums.error + k, sizeof error);
    std::memcpy(&magnitude, sums.magnitude + k, sizeof magnitude);
    radius_into(radius, error, magnitude, spread);
}

WIDE_CLONES double greatest_lower_end_of(const IntervalSums& sums, int pairs, int count, double start) {
    if (sums.fresh) return count > 0 && 0.0 > start ? 0.0 : start;
    const double spread = spread_of(pairs);
    // Two independent chains of four lanes; a comparison that fails on NaN keeps the lane.
    FourDoubles g0 = {start, start, start, start}, g1 = g0;
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        FourDoubles c0, c1, r0, r1;
        four_at(sums, k, spread, c0, r0);
        four_at(sums, k + 4, spread, c1, r1);
        const FourDoubles l0 = c0 - r0, l1 = c1 - r1;
        g0 = l0 > g0 ? l0 : g0;
        g1 = l1 > g1 ? l1 : g1;
    }
    g0 = g1 > g0 ? g1 : g0;
    double g = start;
    for (int j = 0; j < 4; ++j) g = g0[j] > g ? g0[j] : g;
    for (; k < count; ++k) {
        const double l = sums.approx[k] - radius_of(sums.error[k], sums.magnitude[k], spread);
        g = l > g ? l : g;
    }
    return g;
}

WIDE_CLONES int shifts_reaching_of(const IntervalSums& sums, int pairs, int count, double M, int* candidate) {
    int n = 0;
    if (sums.fresh) {
        for (int k = 0; k < count; ++k) {
            if (0.0 >= M) candidate[n++] = k;
        }
        return n;
    }
    const double spread = spread_of(pairs);
    const auto reaches = [&](int k) {
        return sums.approx[k] + radius_of(sums.error[k], sums.magnitude[k], spread) >= M;
    };
    // Nearly every shift is ruled out: blocks of eight are tested whole first.
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        FourDoubles c0, c1, r0, r1;
        four_at(sums, k, spread, c0, r0);
        four_at(sums, k + 4, spread, c1, r1);
        const auto any = (c0 + r0 >= M) | (c1 + r1 >= M);
        if ((any[0] | any[1] | any[2] | any[3]) == 0) continue;
        for (int j = k; j < k + 8; ++j) {
            if (reaches(j)) candidate[n++] = j;
        }
    }
    for (; k < count; ++k) {
        if (reaches(k)) candidate[n++] = k;
    }
    return n;
}

}  // namespace

void sequence_intervals(const IntervalSums& sums, int pairs, int count, double* lo, double* hi) {
    if (sums.fresh) {
        for (int k = 0; k < count; ++k) lo[k] = hi[k] = 0.0;
        return;
    }
    const double spread = spread_of(pairs);
    for (int k = 0; k < count; ++k) {
        const double approx = sums.approx[k];
        const double radius = radius_of(sums.error[k], sums.magnitude[k], spread);
        lo[k] = approx - radius;
        hi[k] = approx + radius;
    }
}

double greatest_lower_end(const IntervalSums& sums, int pairs, int count, double start) {
    return greatest_lower_end_of(sums, pairs, count, start);
}

int shifts_reaching(const IntervalSums& sums, int pairs, int count, double M, int* candidate) {
    return shifts_reaching_of(sums, pairs, count, M, candidate);
}

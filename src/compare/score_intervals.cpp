#include "compare/score_intervals.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "compare/fft_correlation.h"
#include "compare/filter_steps.h"
#include "compare/interval_bounds.h"
#include "compare/prepared_track.h"
#include "compare/score_terms.h"
#include "compare/shift_range.h"
#include "compare/similarity.h"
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
//                                                   (sums of exact squares in double:
//                                                    prefix sums, or for a kept
//                                                    search's second track its total
//                                                    alone, in eight parts, for styles
//                                                    0 and 3 made once with its kept
//                                                    spectrum, a mirrored copy taking
//                                                    its direct track's (the same
//                                                    squares added in another order);
//                                                    in any order of the additions the
//                                                    error is <= 2^-40 (Px + Py) each)
// Kept spectra (kept_spectrum.h): a search of two tracks whose spectra the run keeps
// takes X from them. They are the spectra of the style's values with the divisor 1
// (v and w: x and y themselves for styles 0 and 3, the raw values for styles 1 and 2),
// computed in double and rounded to single precision after a scaling by a power of two
// 2^-e (exact) that puts every value below 1 and at least one at 1/2 or above. A stored
// bin is then within 2^-24 |V_k| + 2^-149 2^e <= 2^-24 |V_k| + 2^-148 ||v|| of the
// double one; a product of two within (2^-23 + 2^-48) |V_k| |W_k| + 2^-146 (||v|| |W_k|
// + ||w|| |V_k|) (and far smaller terms); and the inverse transform, an average over
// the size bins, carries that into at most (2^-23 + 2^-40) ||v|| ||w|| at any shift
// (Cauchy-Schwarz and Parseval: the sum of |V_k| |W_k| over the bins is at most size
// ||v|| ||w||, that of |W_k| at most size ||w||). The factor 2^(ea + eb), and for
// styles 1 and 2 1 / D^2, enters the product's scaling (one rounding more per bin,
// below 2^-40 ||v|| ||w|| at any shift likewise). For styles 1 and 2, with a = v / D
// and b = w / D exact, the approximation so lies within (C + 2^-23 + 2^-39) ||a|| ||b||
// of X(a, b), and the preparation's rounding becomes a term of its own: x = fl(v / D)
// gives |x_i - a_i| <= u |x_i| + eta, so |x_i y_j - a_i b_j| <= (2u + u^2) |x_i y_j| +
// (1 + u) eta (|x_i| + |y_j|) + eta^2; over at most 1024 overlapping terms (Cauchy-
// Schwarz; sum |x_i| <= 32 ||x||) X(a, b) lies within (2u + u^2) ||x|| ||y|| +
// 33 eta (||x|| + ||y||) + 1024 eta^2 of X(x, y). With ||a|| <= (1 + u) ||x|| + 32 eta,
// every style's error is at most
//   F' = (C + 2^-22 + 2^-35) ||x|| ||y|| + 2^-140 (||x|| + ||y|| + 1),
// which takes F's place for those pairs; the mirrored side's convolution alike.
// A kept style 1 track as a search's second one takes its totals from its raw values'
// w: the largest prepared magnitude is fl(max |w_i| / |D|) exactly (rounding is monotone
// and symmetric), and Py = fl(W / D^2), W the sum of the w_i^2 (exact squares, in eight
// parts). With a_i = w_i / D and y_i = fl(a_i), |y_i - a_i| <= u |a_i| + eta, so
// |y_i^2 - a_i^2| <= (2u + u^2) a_i^2 + 2.01 eta |a_i| + eta^2: the sum of the y_i^2 lies
// within (2u + u^2) S + 65 eta sqrt(S) + 1024 eta^2 of S = sum a_i^2, and Py within
// (2^-40 + 2^-52) S of S. Beyond the prefix sums' 2^-40 that is at most
// 2^-22 Py + 2^-140 (sqrt(Py) + 1) (total_error), which style 1's bound adds to theirs,
// and ||y|| is taken as sqrt(Py + total_error).
// Style 0 (x, y the raw values) and style 3 (standardised values), O >= 1 terms, then
// a division by q = D or q = O - 1:
//   each product is x y (1 + d) + e, so the float sum is within gamma_O sum|xy| + 2 O eta
//   of X, and the quotient within (gamma_(O+2) sum|xy| + 3 O eta) / q + eta of X / q,
//   with sum|xy| <= sqrt(Sx Sy) (Cauchy-Schwarz) <= (w Sx + Sy / w) / 2 for any w > 0. O <= 0 gives exactly 0 (style 0),
//   O < 2 exactly the sentinel (style 3). The bound grows with Sx and Sy, each at most
//   its value over the whole tracks (the computed prefix sums never decrease, so
//   fl(P[hi] - P[lo]) <= P[len]): formed by the same operations from Px and Py instead,
//   rounding to nearest being monotone, it is at least the shift's own, and every shift
//   takes it so. Style 0's grows with the shift only through O and those sums besides
//   (q = D throughout): it takes the bound formed from O = min(lenA, lenB), Px and Py,
//   one constant per pair.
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

// The kept spectra's terms (the proof above).
constexpr double KEPT_SPECTRA_ERROR = 0x1p-22 + 0x1p-35;
constexpr double KEPT_UNDERFLOW = 0x1p-140;
// A style 1 track's total derived from its raw values' (the proof above).
constexpr double DERIVED_TOTAL_ERROR = 0x1p-22;

constexpr OverlapReciprocals reciprocals_of_overlaps() {
    OverlapReciprocals r{};
    for (int o = 0; o <= MAX_TRACK_LENGTH; ++o) r.of[o] = o < 2 ? 0.0 : 1.0 / (o - 1);
    return r;
}
}  // namespace

// Formed by the compiler, so no search can read it before it is made.
extern constinit const OverlapReciprocals OVERLAP_RECIPROCALS = reciprocals_of_overlaps();

namespace {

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

void prepare(const FilterSteps& steps, PreparedTrack& p, const SearchTrack& t, int style, const float* parameters) {
    p.source = t.values;
    p.style = style;
    p.len = t.length;
    std::memcpy(p.parameters, parameters, sizeof p.parameters);
    // An empty view's values may be null.
    if (t.length > 0) std::memcpy(p.raw, t.values, sizeof(float) * t.length);
    p.spectrum.size = 0;
    p.total_error = 0.0;
    steps.prepare_values(t.values, p.len, style, parameters, p);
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
    // Per side, the second track of a search whose spectra are kept: prepared for that
    // search alone, only as far as the bounds read it (prepare_totals), without the
    // copy of its values that a later reuse would check.
    PreparedTrack single_use[2];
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

PreparedTrack& prepared(const FilterSteps& steps, const SearchTrack& t, int style, const float* parameters) {
    IntervalScratch& scratch = interval_scratch;
    PreparedTrack* oldest = &scratch.kept[0];
    for (PreparedTrack& p : scratch.kept) {
        if (prepared_from(p, t, style, parameters)) {
            p.used = ++scratch.clock;
            return p;
        }
        if (p.used < oldest->used) oldest = &p;
    }
    prepare(steps, *oldest, t, style, parameters);
    oldest->used = ++scratch.clock;
    return *oldest;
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

// Where B's values are those of the track whose spectrum v is the convolution with,
// reversed: x against B at shift s is the convolution at lenB - 1 - s, for the shifts
// of the search at which they overlap; into c[s] and c[size + s].
void read_reversed(const double* v, int size, int lenA, int lenB, int first, int count, double* c) {
    const int end = lenB - 1;
    const int from = larger(first, 1 - lenA), to = smaller(first + count - 1, end);
    for (int s = larger(from, 0); s <= to; ++s) c[s] = v[end - s];
    for (int s = from; s <= smaller(to, -1); ++s) c[size + s] = v[end - s];
}

// The kept spectra of one side's two tracks: A's and the direct B's, the mirrored side
// reading the convolution with the latter.
struct KeptSide {
    const KeptSpectrum* a = nullptr;
    const KeptSpectrum* b = nullptr;
    bool mirrored = false;

    // Both kept at one size that holds the side's correlation at the given size.
    bool holds(int size) const {
        return a != nullptr && b != nullptr && a->bins != nullptr && b->bins != nullptr && a->size == b->size &&
               a->size >= size && (!mirrored || b->mirror_reverses);
    }
};

// The bound on the error of a correlation from kept spectra against the exact
// correlation of the prepared values (the proof above): nx, ny their norms.
double kept_correlation_error(double nx, double ny) {
    return (FFT_CORRELATION_ERROR + KEPT_SPECTRA_ERROR) * nx * ny + KEPT_UNDERFLOW * (nx + ny + 1.0);
}

// The correlation of x and y at the kept spectra's size from them into c. Styles 1 and
// 2 kept the raw values: the factor 1 / D^2 makes theirs the prepared values'
// correlation, up to the preparation's rounding.
void correlate_kept(const FilterSteps& steps, const KeptSide& kept, const PreparedTrack& x, const PreparedTrack& y,
                    int first, int count, int style, float D, double* c) {
    const bool scaled = style == 1 || style == 2;
    const double inverse_D = 1.0 / static_cast<double>(D);
    const double factor = std::ldexp(scaled ? inverse_D * inverse_D : 1.0, kept.a->exponent + kept.b->exponent);
    const int size = kept.a->size;
    if (!kept.mirrored) {
        combine_kept_spectra(steps, kept.a->bins, kept.b->bins, size, true, factor, c);
        return;
    }
    double* v = interval_scratch.convolution;
    combine_kept_spectra(steps, kept.a->bins, kept.b->bins, size, false, factor, v);
    read_reversed(v, size, x.len, y.len, first, count, c);
}

// The totals of a style 1 track under the divisor D from its raw values' (the proof
// above): the largest prepared magnitude exactly, fl(v / D) being monotone in v, and
// the sum of squares within total_error.
void derive_totals(const KeptSpectrum& kept, float D, int len, PreparedTrack& p) {
    const float largest = std::fabs(kept.raw_largest) / std::fabs(D);
    p.bounded = std::isfinite(kept.raw_largest) && std::isfinite(largest) && largest <= LARGEST_VALUE;
    p.largest = largest;
    const double d = static_cast<double>(D);
    const double total = kept.raw_total / (d * d);
    p.squares[0] = 0.0;
    p.squares[len] = total;
    p.total_error = DERIVED_TOTAL_ERROR * total + KEPT_UNDERFLOW * (std::sqrt(total) + 1.0);
    p.norm = std::sqrt(total + p.total_error);
}

// One side: A (prepared) against one B. Where both tracks' spectra are kept at one
// size, the correlation comes from them. Else, where B is the reversal of a track whose
// spectrum at the size is kept per thread (reversal_of, prepared under the same
// parameters, so its values are y's reversed), the correlation is read off the
// convolution with that spectrum and y needs none of its own. The side's prepared B
// into *y_out.
bool add_side(const FilterSteps& steps, PreparedTrack& x, const SearchTrack& B, const float* parameters,
              const PreparedTrack* reversal_of, const KeptSide& kept, int first, int count, int style, float D,
              IntervalSums& sums, PreparedTrack** y_out) {
    IntervalScratch& scratch = interval_scratch;
    const bool overlapping = x.len > 0 && B.length > 0;
    int size = overlapping ? correlation_size(x.len, B.length, first, first + count - 1) : 0;
    const bool from_kept = overlapping && kept.holds(size);
    PreparedTrack* single = &scratch.single_use[kept.mirrored ? 1 : 0];
    if (from_kept) {
        single->len = B.length;
        single->spectrum.size = 0;
        single->total_error = 0.0;
        if (kept.b->has_totals) {
            single->bounded = kept.b->bounded;
            single->largest = kept.b->largest;
            single->squares[0] = 0.0;
            single->squares[B.length] = kept.b->total;
            single->norm = kept.b->norm;
        } else if (kept.b->has_raw_totals && style == 1) {
            derive_totals(*kept.b, parameters[0], B.length, *single);
        } else {
            steps.prepare_totals(B.values, B.length, style, parameters, *single);
        }
    }
    PreparedTrack& y = from_kept ? *single : prepared(steps, B, style, parameters);
    *y_out = &y;
    if (!x.bounded || !y.bounded || x.largest + y.largest > LARGEST_VALUE) return false;
    double* c = scratch.correlation;
    double c_error = FFT_CORRELATION_ERROR * x.norm * y.norm;
    if (overlapping) {
        if (from_kept) {
            size = kept.a->size;
            correlate_kept(steps, kept, x, y, first, count, style, D, c);
            c_error = kept_correlation_error(x.norm, y.norm);
        } else {
            ensure_spectrum(x, size);
            if (reversal_of != nullptr && reversal_of->spectrum.size == size) {
                convolve_spectra(steps, x.spectrum, reversal_of->spectrum, scratch.convolution);
                read_reversed(scratch.convolution, size, x.len, y.len, first, count, c);
            } else {
                ensure_spectrum(y, size);
                correlate_spectra(steps, x.spectrum, y.spectrum, c);
            }
        }
    }
    steps.add_pair(x, y, c, size, c_error, first, count, style, D, sums);
    return true;
}

}  // namespace

bool add_track_intervals(const FilterSteps& steps, const SearchTrack& A, const SearchTrack* B, IntervalSums* direct,
                         const SearchTrack* mirroredB, IntervalSums* mirrored, int first, int count, int normType,
                         int scoreType, const KeptSpectrum* keptA, const KeptSpectrum* keptB) {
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
        PreparedTrack& x = prepared(steps, A, scoreType, pa);
        const bool mirror_of_direct = side == 1 && direct_y != nullptr && std::memcmp(direct_pa, pa, sizeof pa) == 0 &&
                                      std::memcmp(direct_pb, pb, sizeof pb) == 0 && reverses(*other, *B);
        IntervalSums& sums = side == 0 ? *direct : *mirrored;
        PreparedTrack* y = nullptr;
        const KeptSide kept{keptA, keptB, side == 1};
        if (!add_side(steps, x, *other, pb, mirror_of_direct ? direct_y : nullptr, kept, first, count, scoreType, D,
                      sums, &y)) {
            return false;
        }
        direct_y = y;
        std::memcpy(direct_pa, pa, sizeof pa);
        std::memcpy(direct_pb, pb, sizeof pb);
    }
    return true;
}

int kept_spectrum_size(int len, float minCommon) {
    const ShiftRange range = admissible_shifts(len, len, minCommon);
    if (range.first > range.last) return correlation_size(len, len, 1 - len, len - 1);
    return correlation_size(len, len, range.first, range.last);
}

KeptSpectrum make_kept_spectrum(const FilterSteps& steps, const SearchTrack& track, int scoreType, int size,
                                float* bins) {
    // The style's parameters with the divisor 1: values divided by 1 are the values.
    float parameters[2];
    style_parameters(track, 1.0f, scoreType, parameters);
    PreparedTrack& p = prepared(steps, track, scoreType, parameters);
    ensure_spectrum(p, size);
    // 2^exponent is the least power of two above every value's magnitude: every bin
    // (a sum of at most 1024 values times unit factors) then lies below 2^11 in single
    // precision, and any that lie below its normal range are far below the largest.
    int exponent = 0;
    if (std::isfinite(p.largest) && p.largest > 0.0) std::frexp(p.largest, &exponent);
    const int doubles = 2 * (size / 2 + 1);
    for (int k = 0; k < doubles; ++k) bins[k] = static_cast<float>(std::ldexp(p.spectrum.bins[k], -exponent));
    for (int k = doubles; k < kept_spectrum_floats(size); ++k) bins[k] = 0.0f;
    KeptSpectrum kept{bins, static_cast<uint16_t>(size), static_cast<int16_t>(exponent), false};
    if (scoreType == 0 || scoreType == 3) {
        // A search's parameters for the track are these whatever the pair's divisor.
        PreparedTrack& totals = interval_scratch.single_use[0];
        totals.len = track.length;
        steps.prepare_totals(track.values, track.length, scoreType, parameters, totals);
        kept.has_totals = true;
        kept.bounded = totals.bounded;
        kept.largest = totals.largest;
        kept.total = totals.squares[track.length];
        kept.norm = totals.norm;
    } else if (scoreType == 1) {
        // The raw values are the style 0 ones.
        const float raw[2] = {1.0f, 1.0f};
        PreparedTrack& totals = interval_scratch.single_use[0];
        totals.len = track.length;
        steps.prepare_totals(track.values, track.length, 0, raw, totals);
        kept.has_raw_totals = true;
        kept.raw_largest = static_cast<float>(totals.largest);
        kept.raw_total = totals.squares[track.length];
    }
    return kept;
}

void sequence_intervals(const IntervalSums& sums, int count, double* lo, double* hi) {
    if (sums.added == 0) {
        for (int k = 0; k < count; ++k) lo[k] = hi[k] = 0.0;
        return;
    }
    const double spread = spread_of(sums.added);
    for (int k = 0; k < count; ++k) {
        const double approx = sums.approx[k];
        const double radius = radius_of(sums.error[k], sums.magnitude[k], spread);
        lo[k] = approx - radius;
        hi[k] = approx + radius;
    }
}

double greatest_lower_end(const FilterSteps& steps, const IntervalSums& sums, int count, double start) {
    return steps.greatest_lower_end(sums, count, start);
}

int shifts_reaching(const FilterSteps& steps, const IntervalSums& sums, int count, double M, int* candidate) {
    return steps.shifts_reaching(sums, count, M, candidate);
}

bool is_mirror_of(const SearchTrack& mirrored, const SearchTrack& direct) {
    const auto same_bits = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same_bits(mirrored.avg, direct.avg) && same_bits(mirrored.deviation, direct.deviation) &&
           reverses(mirrored, direct);
}

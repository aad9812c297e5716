// The vectorised track scores, written once and compiled per instruction set: the
// including file sets SHIFT_KERNEL_VECTOR_BYTES and SHIFT_KERNEL_ENTRY (and may ask for
// the conversion intrinsics of its target), includes every header it needs, then
// switches the target and includes this file. Nothing here may
// instantiate a template or inline function with outside linkage: the code is built for
// an instruction set that other files must not pick up.
//
// One lane per shift: a lane adds exactly its own shift's terms, in increasing position
// order, starting from +0, so its sum has the bits of the plain measure. A block of
// several vectors of lanes runs over the union of its lanes' ranges; the extra terms
// of a lane are exact identities:
// - zero-padded copies of the tracks make a term outside a lane's own range +-0 (a
//   product with 0, or (0 - 0)^2), and a sum that starts from +0 is never -0, so
//   adding +-0 changes nothing;
// - where a product with 0 would not be 0 (a value that is not finite), and in style 2,
//   where a lone value is no 0, each term is masked to +0 outside its lane's overlap.
// What the measures compute per value (v/D, the standardised values of style 3) is
// computed once per value into the copies: the same operation on the same operands.
// No fused multiply-add, no horizontal sums: every lane is stored and finished alone.

namespace {

constexpr int VECTOR_BYTES = SHIFT_KERNEL_VECTOR_BYTES;
constexpr int LANES = VECTOR_BYTES / 4;
constexpr int VECTORS_IN_FLIGHT = 4;  // hides the latency of the additions
constexpr int BLOCK = LANES * VECTORS_IN_FLIGHT;  // shifts of the widest block

typedef float FloatVector __attribute__((vector_size(VECTOR_BYTES)));
typedef int32_t MaskVector __attribute__((vector_size(VECTOR_BYTES)));
constexpr int HALF_LANES = LANES / 2;
typedef float HalfFloatVector __attribute__((vector_size(VECTOR_BYTES / 2)));
typedef int32_t HalfMaskVector __attribute__((vector_size(VECTOR_BYTES / 2)));
typedef double DoubleVector __attribute__((vector_size(VECTOR_BYTES)));
typedef float LooseHalfFloatVector __attribute__((vector_size(VECTOR_BYTES / 2), aligned(4)));
typedef int32_t LooseHalfMaskVector __attribute__((vector_size(VECTOR_BYTES / 2), aligned(4)));
typedef float LooseFloatVector __attribute__((vector_size(VECTOR_BYTES), aligned(4)));
typedef int32_t LooseMaskVector __attribute__((vector_size(VECTOR_BYTES), aligned(4)));

// Position p of a copy is element p + PAD: shifts within +-(1025 + BLOCK), the widest
// block, and union ranges of blocks stay inside.
constexpr int PAD = 1280;
constexpr int COPY_SIZE = PAD + MAX_TRACK_LENGTH + 1025 + 2 * BLOCK + 64;
static_assert(PAD > 1025 + BLOCK, "padding too small for the farthest block");

// Per-thread copies, zero outside the positions a call writes; a call restores the
// zeros before it returns, so no call clears more than it wrote.
struct KernelScratch {
    float a[COPY_SIZE];
    float b[COPY_SIZE];
    int32_t b_inside[COPY_SIZE];  // all ones where B holds a value
};
thread_local KernelScratch scratch;

inline int smaller(int x, int y) { return x < y ? x : y; }
inline int larger(int x, int y) { return x > y ? x : y; }

inline FloatVector load(const float* p) { return *reinterpret_cast<const LooseFloatVector*>(p); }
inline MaskVector load_mask(const int32_t* p) { return *reinterpret_cast<const LooseMaskVector*>(p); }
inline FloatVector masked(const FloatVector& v, const MaskVector& inside) {
    return reinterpret_cast<FloatVector>(reinterpret_cast<MaskVector>(v) & inside);
}

inline HalfFloatVector load_half(const float* p) { return *reinterpret_cast<const LooseHalfFloatVector*>(p); }
inline HalfMaskVector load_half_mask(const int32_t* p) {
    return *reinterpret_cast<const LooseHalfMaskVector*>(p);
}
inline HalfFloatVector masked_half(const HalfFloatVector& v, const HalfMaskVector& inside) {
    return reinterpret_cast<HalfFloatVector>(reinterpret_cast<HalfMaskVector>(v) & inside);
}

// Exact widening of floats to doubles and rounding back, each one instruction where the
// including file asks for the intrinsics of its target: the generic conversions of
// GCC 12 split the widening into halves.
#if defined(SHIFT_KERNEL_AVX512_CONVERSIONS)
inline DoubleVector widen(const HalfFloatVector& v) { return _mm512_cvtps_pd(reinterpret_cast<__m256>(v)); }
inline HalfFloatVector narrow(const DoubleVector& v) { return _mm512_cvtpd_ps(reinterpret_cast<__m512d>(v)); }
#elif defined(SHIFT_KERNEL_AVX_CONVERSIONS)
inline DoubleVector widen(const HalfFloatVector& v) { return _mm256_cvtps_pd(reinterpret_cast<__m128>(v)); }
inline HalfFloatVector narrow(const DoubleVector& v) { return _mm256_cvtpd_ps(reinterpret_cast<__m256d>(v)); }
#else
inline DoubleVector widen(const HalfFloatVector& v) { return __builtin_convertvector(v, DoubleVector); }
inline HalfFloatVector narrow(const DoubleVector& v) { return __builtin_convertvector(v, HalfFloatVector); }
#endif

// The prepared values of a track at positions 0 ... len - 1 of a copy, each formed as
// the measure forms it. Separate loops per kind, so that the compiler vectorises them.
inline void copy_raw(float* copy, const Track& t) {
    for (int k = 0; k < t.trk_len; ++k) copy[PAD + k] = t.trk[k];
}
inline void copy_scaled(float* copy, const Track& t, float D) {
    for (int k = 0; k < t.trk_len; ++k) copy[PAD + k] = t.trk[k] / D;
}
inline void copy_standardised(float* copy, const Track& t, float avg, float deviation) {
    for (int k = 0; k < t.trk_len; ++k) copy[PAD + k] = (t.trk[k] - avg) / deviation;
}

// Whether the first len values of a copy are all finite (no exponent of all ones).
inline bool all_finite(const float* copy, int len) {
    uint32_t special = 0;
    for (int k = 0; k < len; ++k) {
        uint32_t bits;
        __builtin_memcpy(&bits, copy + PAD + k, sizeof bits);
        special |= static_cast<uint32_t>((bits & 0x7F800000u) == 0x7F800000u);
    }
    return special == 0;
}

inline void mark_inside(int lenB, int32_t value) {
    for (int k = 0; k < lenB; ++k) scratch.b_inside[PAD + k] = value;
}

inline float floored(float deviation) { return deviation > DEVIATION_FLOOR ? deviation : DEVIATION_FLOOR; }

// The positions one block of lanes runs over: at [begin, inner_begin) and
// [inner_end, end) some lane of the block may face a position outside its own range,
// so the terms there are masked; in between no lane does, or the terms outside are
// exact identities, and nothing is masked.
struct BlockSpan {
    int begin, inner_begin, inner_end, end;
};

inline int clamped(int x, int low, int high) { return x < low ? low : (x > high ? high : x); }

// The union of the lanes' overlaps; the inner part is where every lane's B position
// lies inside B. Without masking it is the whole span.
inline BlockSpan overlap_span(int lenA, int lenB, int s_lo, int s_hi, bool masking) {
    const int begin = larger(0, -s_hi);
    const int end = larger(begin, smaller(lenA, lenB - s_lo));
    if (!masking) return {begin, begin, end, end};
    const int inner_begin = clamped(-s_lo, begin, end);
    const int inner_end = clamped(lenB - s_hi, inner_begin, end);
    return {begin, inner_begin, inner_end, end};
}

// The union of the lanes' unions, never masked.
inline BlockSpan union_span(int lenA, int lenB, int s_lo, int s_hi) {
    const int begin = smaller(0, -s_hi);
    const int end = larger(lenA, lenB - s_lo);
    return {begin, begin, end, end};
}

// Runs blocks of COUNT vectors of lanes over their spans, one position at a time in
// increasing order; step.operator()<MASKED>(acc, x, j) adds to one vector of lanes the
// terms of a position whose A value is x, its lane 0 facing B at j.
template <typename Vector, int COUNT, typename Span, typename Step>
void block_sums(const float* a, int first, int count, float* out, Span span_of, Step step) {
    constexpr int VECTOR_LANES = sizeof(Vector) / 4;
    constexpr int WIDTH = COUNT * VECTOR_LANES;
    for (int s_lo = first; s_lo < first + count; s_lo += WIDTH) {
        const BlockSpan span = span_of(s_lo, s_lo + WIDTH - 1);
        Vector acc[COUNT] = {};
        const auto position = [&]<bool MASKED>(int p) {
#pragma GCC unroll 16
            for (int u = 0; u < COUNT; ++u) step.template operator()<MASKED>(acc[u], a[p], p + s_lo + u * VECTOR_LANES);
        };
        int p = span.begin;
        for (; p < span.inner_begin; ++p) position.template operator()<true>(p);
        for (; p < span.inner_end; ++p) position.template operator()<false>(p);
        for (; p < span.end; ++p) position.template operator()<true>(p);
#pragma GCC unroll 16
        for (int u = 0; u < COUNT; ++u) __builtin_memcpy(out + (s_lo - first) + u * VECTOR_LANES, &acc[u], sizeof(Vector));
    }
}

// As many vectors per block as the shifts fill, up to MOST: a short run of shifts
// wastes no lanes on shifts nobody asked for.
template <typename Vector, int MOST, typename Span, typename Step>
void sums_over_shifts(const float* a, int first, int count, float* out, Span span_of, Step step) {
    constexpr int VECTOR_LANES = sizeof(Vector) / 4;
    const int vectors = (count + VECTOR_LANES - 1) / VECTOR_LANES;
    if (vectors <= 1) block_sums<Vector, 1>(a, first, count, out, span_of, step);
    else if (vectors <= 2) block_sums<Vector, 2>(a, first, count, out, span_of, step);
    else if (vectors <= MOST / 2) block_sums<Vector, MOST / 2>(a, first, count, out, span_of, step);
    else block_sums<Vector, MOST>(a, first, count, out, span_of, step);
}

// Sums of products over each lane's overlap (styles 0 and 3). Masked only where a value
// is not finite: otherwise a product with a padding 0 is +-0.
void product_sums(int lenA, int lenB, int first, int count, bool finite, float* out) {
    const float* b = scratch.b + PAD;
    const int32_t* inside = scratch.b_inside + PAD;
    const auto span_of = [&](int s_lo, int s_hi) { return overlap_span(lenA, lenB, s_lo, s_hi, !finite); };
    const auto step = [&]<bool MASKED>(FloatVector& acc, float x, int j) {
        const FloatVector term = x * load(b + j);
        acc += MASKED ? masked(term, load_mask(inside + j)) : term;
    };
    sums_over_shifts<FloatVector, VECTORS_IN_FLIGHT>(scratch.a + PAD, first, count, out, span_of, step);
}

// Sums of squared differences over each lane's union (style 1): every position of
// either track lies in every lane's union, so only positions covered by neither
// differ between lanes, and those add (0 - 0)^2 = +0. Never masked.
void squared_difference_sums(int lenA, int lenB, int first, int count, float* out) {
    const float* b = scratch.b + PAD;
    const auto span_of = [&](int s_lo, int s_hi) { return union_span(lenA, lenB, s_lo, s_hi); };
    const auto step = [&]<bool MASKED>(FloatVector& acc, float x, int j) {
        const FloatVector d = x - load(b + j);
        acc += d * d;
    };
    sums_over_shifts<FloatVector, VECTORS_IN_FLIGHT>(scratch.a + PAD, first, count, out, span_of, step);
}

// Style 2's sums over each lane's overlap: the single-precision running sum is widened,
// the square of the single-precision difference is formed and added in double, and the
// sum is rounded back at every step. Always masked at the block's edges, since a lone
// value is no 0 difference. Half-width vectors of floats widen to full-width vectors
// of doubles in one step; the conversions make each addition slow, so twice as many
// vectors are in flight.
void widened_squared_difference_sums(int lenA, int lenB, int first, int count, float* out) {
    const float* b = scratch.b + PAD;
    const int32_t* inside = scratch.b_inside + PAD;
    const auto span_of = [&](int s_lo, int s_hi) { return overlap_span(lenA, lenB, s_lo, s_hi, true); };
    const auto step = [&]<bool MASKED>(HalfFloatVector& acc, float x, int j) {
        HalfFloatVector d = x - load_half(b + j);
        if (MASKED) d = masked_half(d, load_half_mask(inside + j));
        const DoubleVector wide = widen(d);
        acc = narrow(widen(acc) + wide * wide);
    };
    sums_over_shifts<HalfFloatVector, 2 * VECTORS_IN_FLIGHT>(scratch.a + PAD, first, count, out, span_of, step);
}

void clear_copies(int lenA, int lenB) {
    for (int k = 0; k < lenA; ++k) scratch.a[PAD + k] = 0.0f;
    for (int k = 0; k < lenB; ++k) scratch.b[PAD + k] = 0.0f;
}

// The factor T div O of style 2 for positive lengths below 2^12: the quotient in double
// lies at least 1/O above the next integer down and is rounded by far less, so it
// truncates to the integer quotient (a vectorisable division, unlike the integer one).
inline int quotient(int total, int overlap) {
    return static_cast<int>(static_cast<double>(total) / static_cast<double>(overlap));
}

}  // namespace

void SHIFT_KERNEL_ENTRY(const Track& A, const Track& B, int first, int count, int normType,
                        int scoreType, float* out) {
    const int lenA = A.trk_len;
    const int lenB = B.trk_len;
    const float D = normalisationDivisor(A, B, normType);
    bool masks = false;  // whether b_inside is marked
    switch (scoreType) {
        case 0: {
            copy_raw(scratch.a, A);
            copy_raw(scratch.b, B);
            masks = !(all_finite(scratch.a, lenA) && all_finite(scratch.b, lenB));
            if (masks) mark_inside(lenB, -1);
            product_sums(lenA, lenB, first, count, !masks, out);
            for (int k = 0; k < count; ++k) out[k] = out[k] / D;
            break;
        }
        case 1:
            copy_scaled(scratch.a, A, D);
            copy_scaled(scratch.b, B, D);
            squared_difference_sums(lenA, lenB, first, count, out);
            for (int k = 0; k < count; ++k) out[k] = -out[k];
            break;
        case 2:
            copy_scaled(scratch.a, A, D);
            copy_scaled(scratch.b, B, D);
            masks = true;
            mark_inside(lenB, -1);
            widened_squared_difference_sums(lenA, lenB, first, count, out);
            for (int k = 0; k < count; ++k) {
                const int s = first + k;
                const int overlap = smaller(lenA, lenB - s) - larger(0, -s);
                const int total = larger(lenA, lenB - s) - smaller(0, -s);
                if (overlap < 0) out[k] = 0.0f;
                else if (overlap == 0) out[k] = SENTINEL_SCORE;
                else out[k] = -(static_cast<float>(quotient(total, overlap)) * out[k]);
            }
            break;
        default: {  // 3
            copy_standardised(scratch.a, A, A.avg, floored(A.deviation));
            copy_standardised(scratch.b, B, B.avg, floored(B.deviation));
            masks = !(all_finite(scratch.a, lenA) && all_finite(scratch.b, lenB));
            if (masks) mark_inside(lenB, -1);
            product_sums(lenA, lenB, first, count, !masks, out);
            for (int k = 0; k < count; ++k) {
                const int s = first + k;
                const int overlap = smaller(lenA, lenB - s) - larger(0, -s);
                out[k] = overlap < 2 ? SENTINEL_SCORE : out[k] / static_cast<float>(overlap - 1);
            }
            break;
        }
    }
    clear_copies(lenA, lenB);
    if (masks) mark_inside(lenB, 0);
}

// The greatest of many floats and where it first stands, in vectors of four lanes of
// the baseline instruction set: a maximum does not depend on the order of the
// comparisons, so the lanes may take the values in any order.
#pragma once

#include <cstdint>

namespace greatest_detail {
typedef float FourFloats __attribute__((vector_size(16)));
typedef int32_t FourInts __attribute__((vector_size(16)));
}  // namespace greatest_detail

// The greatest of start and values[0 ... count-1], NaN skipped (a comparison that fails
// on NaN keeps the lane). Of +0 and -0 either may come out: callers read the bits back
// from where the value stands.
inline float greatest_value(const float* values, int64_t count, float start) {
    using greatest_detail::FourFloats;
    FourFloats g = {start, start, start, start};
    int64_t k = 0;
    for (; k + 4 <= count; k += 4) {
        FourFloats v;
        __builtin_memcpy(&v, values + k, sizeof v);
        g = v > g ? v : g;
    }
    float x = g[0] > g[1] ? g[0] : g[1];
    const float y = g[2] > g[3] ? g[2] : g[3];
    x = x > y ? x : y;
    for (; k < count; ++k) x = values[k] > x ? values[k] : x;
    return x;
}

// The first k in [from, to) with values[k] == M, or to when there is none.
inline int64_t first_equal(const float* values, int64_t from, int64_t to, float M) {
    using greatest_detail::FourFloats;
    using greatest_detail::FourInts;
    int64_t k = from;
    for (; k + 4 <= to; k += 4) {
        FourFloats v;
        __builtin_memcpy(&v, values + k, sizeof v);
        const FourInts equal = v == M;
        if ((equal[0] | equal[1] | equal[2] | equal[3]) != 0) break;
    }
    for (; k < to; ++k) {
        if (values[k] == M) return k;
    }
    return to;
}

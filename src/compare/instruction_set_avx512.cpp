// The kernels built for AVX-512 (F, BW, DQ, VL); the searches run them only where the
// processor has all four.
// GCC 12 warns inside its own AVX-512 conversion intrinsics (their unused source
// operand is left undefined on purpose).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "compare/filter_steps.h"
#include "compare/instruction_set.h"
#include "compare/interval_bounds.h"
#include "compare/prepared_track.h"
#include "compare/score_intervals.h"
#include "compare/score_terms.h"
#include "compare/similarity.h"
#include "compare/target_body.h"
#include "core/records.h"

#define AVX512_FEATURES "avx512f,avx512bw,avx512dq,avx512vl"

TARGET_BODY_BEGIN(AVX512_FEATURES)
namespace avx512_body {
constexpr int TARGET_VECTOR_BYTES = 64;
#define TARGET_BODY_AVX512_CONVERSIONS
#include "compare/shift_kernel_body.inc"
#include "compare/short_lane_body.inc"
#include "compare/filter_body.inc"
}  // namespace avx512_body
TARGET_BODY_END

namespace {
bool has_avx512() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
}
}  // namespace

extern const InstructionSet avx512_set = {"avx512", AVX512_FEATURES, has_avx512, avx512_body::track_scores,
                                          avx512_body::short_lane_search, avx512_body::LANES,
                                          &avx512_body::FILTER_STEPS, {320, 112, 48, 320}};

// The track scores kernel and the lane search of short pairs built for AVX-512 (F, BW,
// DQ, VL); the searches run them only where the processor has all four.
// GCC 12 warns inside its own AVX-512 conversion intrinsics (their unused source
// operand is left undefined on purpose).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "compare/short_pair_lanes.h"
#include "compare/shift_kernel.h"
#include "compare/similarity.h"
#include "core/records.h"

#define SHIFT_KERNEL_TARGET "avx512f,avx512bw,avx512dq,avx512vl"
#define SHIFT_KERNEL_VECTOR_BYTES 64
#define SHIFT_KERNEL_AVX512_CONVERSIONS
#define SHIFT_KERNEL_ENTRY track_scores_avx512
#include "compare/shift_kernel_body.inc"
#define SHORT_LANE_ENTRY short_lane_search_avx512
#include "compare/short_lane_body.inc"

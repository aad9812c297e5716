// The track scores kernel and the lane search of short pairs built for AVX2; the
// searches run them only where the processor has AVX2.
#include <immintrin.h>

#include <cstdint>

#include "compare/short_pair_lanes.h"
#include "compare/shift_kernel.h"
#include "compare/similarity.h"
#include "core/records.h"

#define SHIFT_KERNEL_TARGET "avx2"
#define SHIFT_KERNEL_VECTOR_BYTES 32
#define SHIFT_KERNEL_AVX_CONVERSIONS
#define SHIFT_KERNEL_ENTRY track_scores_avx2
#include "compare/shift_kernel_body.inc"
#define SHORT_LANE_ENTRY short_lane_search_avx2
#include "compare/short_lane_body.inc"

// The track scores kernel and the lane search of short pairs for the baseline
// instruction set: the portable path, run where the processor has neither AVX2 nor
// AVX-512.
#include <cstdint>

#include "compare/short_pair_lanes.h"
#include "compare/shift_kernel.h"
#include "compare/similarity.h"
#include "core/records.h"

#define SHIFT_KERNEL_VECTOR_BYTES 16
#define SHIFT_KERNEL_ENTRY track_scores_portable
#include "compare/shift_kernel_body.inc"
#define SHORT_LANE_ENTRY short_lane_search_portable
#include "compare/short_lane_body.inc"

// The kernel code and the lane search of the widest target (16 lanes, blocks of 64
// shifts) built for this processor with generic vectors, so that their blocking is
// checked against the plain measures even where AVX-512 is missing.
#include <cstdint>

#include "compare/short_pair_lanes.h"
#include "compare/shift_kernel.h"
#include "compare/similarity.h"
#include "core/records.h"
#include "wide_kernel_emulation.h"

// The vector helpers are internal: no call crosses an ABI boundary.
#pragma GCC diagnostic ignored "-Wpsabi"
#define SHIFT_KERNEL_VECTOR_BYTES 64
#define SHIFT_KERNEL_ENTRY track_scores_wide_emulated
#include "compare/shift_kernel_body.inc"
#define SHORT_LANE_ENTRY short_lane_search_wide_emulated
#include "compare/short_lane_body.inc"

// The kernel code, the lane search and the filter steps of the widest target (16 lanes,
// blocks of 64 shifts; the filter's blocks of 8 shifts) built for this processor with
// generic vectors, so that their blocking is checked against the plain measures even
// where AVX-512 is missing.
#include "wide_kernel_emulation.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "compare/filter_steps.h"
#include "compare/interval_bounds.h"
#include "compare/prepared_track.h"
#include "compare/score_intervals.h"
#include "compare/short_pair_lanes.h"
#include "compare/shift_kernel.h"
#include "compare/score_terms.h"
#include "compare/similarity.h"
#include "core/records.h"

// The vector helpers are internal: no call crosses an ABI boundary.
#pragma GCC diagnostic ignored "-Wpsabi"
namespace wide_emulated_body {
constexpr int TARGET_VECTOR_BYTES = 64;
#include "compare/shift_kernel_body.inc"
#include "compare/short_lane_body.inc"
#include "compare/filter_body.inc"
}  // namespace wide_emulated_body

void track_scores_wide_emulated(const SearchTrack& A, const SearchTrack& B, int first, int count, int normType,
                                int scoreType, float* out) {
    wide_emulated_body::track_scores(A, B, first, count, normType, scoreType, out);
}

uint32_t short_lane_search_wide_emulated(const ShortPairLanes& pairs, int normType, int scoreType, ScoreEntry* out) {
    return wide_emulated_body::short_lane_search(pairs, normType, scoreType, out);
}

const FilterSteps& filter_steps_wide_emulated() { return wide_emulated_body::FILTER_STEPS; }

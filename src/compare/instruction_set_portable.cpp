// The kernels for the baseline instruction set, run where the processor has neither AVX2
// nor AVX-512, and the plain search, which needs no kernels.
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
#include "core/records.h"

namespace portable_body {
constexpr int TARGET_VECTOR_BYTES = 16;
#include "compare/shift_kernel_body.inc"
#include "compare/short_lane_body.inc"
#include "compare/filter_body.inc"
}  // namespace portable_body

namespace {
bool always() { return true; }
}  // namespace

// The plain set never runs the filter; its steps are the baseline's for the tests that
// form intervals under it.
extern const InstructionSet plain_set = {"reference", "", always, nullptr, nullptr, 0, &portable_body::FILTER_STEPS,
                                         {0, 0, 0, 0}};
extern const InstructionSet portable_set = {"portable", "", always, portable_body::track_scores,
                                            portable_body::short_lane_search, portable_body::LANES,
                                            &portable_body::FILTER_STEPS, {192, 56, 48, 192}};

// The kernels for the baseline instruction set, run where the processor has neither AVX2
// nor AVX-512, and the plain search, which needs no kernels.
#include <cstdint>

#include "compare/instruction_set.h"
#include "compare/score_terms.h"
#include "compare/similarity.h"
#include "core/records.h"

namespace portable_body {
constexpr int TARGET_VECTOR_BYTES = 16;
#include "compare/shift_kernel_body.inc"
#include "compare/short_lane_body.inc"
}  // namespace portable_body

namespace {
bool always() { return true; }
}  // namespace

extern const InstructionSet plain_set = {"reference", "", always, nullptr, nullptr, 0};
extern const InstructionSet portable_set = {"portable", "", always, portable_body::track_scores,
                                            portable_body::short_lane_search, portable_body::LANES};

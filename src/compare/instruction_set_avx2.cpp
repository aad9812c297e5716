// The kernels built for AVX2; the searches run them only where the processor has it.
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

// Builds the shared kernel, lane and filter bodies for AVX2 in a namespace of their own, then
// gathers their entry points into the record that instruction_set.cpp probes.
TARGET_BODY_BEGIN("avx2")
namespace avx2_body {
constexpr int TARGET_VECTOR_BYTES = 32;
#define TARGET_BODY_AVX_CONVERSIONS
#include "compare/shift_kernel_body.inc"
#include "compare/short_lane_body.inc"
#include "compare/filter_body.inc"
}  // namespace avx2_body
TARGET_BODY_END

namespace {
// Relies on probe() having called __builtin_cpu_init, since this can run during static
// initialisation.
bool has_avx2() { return __builtin_cpu_supports("avx2"); }
}  // namespace

// A namespace-scope const is internal by default; extern lets instruction_set.cpp link to it. For
// style 1 the filter pays from 80 values.
extern const InstructionSet avx2_set = {"avx2", "avx2", has_avx2, avx2_body::track_scores,
                                        avx2_body::short_lane_search, avx2_body::LANES, &avx2_body::FILTER_STEPS,
                                        {256, 80, 48, 256}};

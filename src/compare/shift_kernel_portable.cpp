// The track scores kernel for the baseline instruction set: the portable path, run
// where the processor has neither AVX2 nor AVX-512.
#include <cstdint>

#include "compare/shift_kernel.h"
#include "compare/similarity.h"
#include "core/records.h"

#define SHIFT_KERNEL_VECTOR_BYTES 16
#define SHIFT_KERNEL_ENTRY track_scores_portable
#include "compare/shift_kernel_body.inc"

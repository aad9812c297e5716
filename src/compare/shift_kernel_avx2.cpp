// The track scores kernel built for AVX2; bestScore runs it only where the
// processor has AVX2.
#include <immintrin.h>

#include <cstdint>

#include "compare/shift_kernel.h"
#include "compare/similarity.h"
#include "core/records.h"

#define SHIFT_KERNEL_TARGET "avx2"
#define SHIFT_KERNEL_VECTOR_BYTES 32
#define SHIFT_KERNEL_AVX_CONVERSIONS
#define SHIFT_KERNEL_ENTRY track_scores_avx2
#include "compare/shift_kernel_body.inc"

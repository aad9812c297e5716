// Loops over shifts, values and spectral bins built twice, for the baseline instruction
// set and for AVX2, the clone chosen when the program starts by what the processor
// runs. Both clones do the same operations element by element (no contraction, no
// reordering), so they give the same bits. Only functions with internal linkage are
// cloned (an external one would need the attribute at every declaration), and none of
// them passes or returns a vector wider than the baseline's by value: the calling
// conventions of the clones differ there.
#pragma once

#define WIDE_CLONES __attribute__((target_clones("avx2", "default")))

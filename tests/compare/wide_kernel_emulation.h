#pragma once

#include "core/records.h"

// The AVX-512 kernel's code with generic 64-byte vectors (see the .cpp).
void track_scores_wide_emulated(const Track& A, const Track& B, int first, int count, int normType,
                                int scoreType, float* out);

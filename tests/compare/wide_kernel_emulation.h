#pragma once

#include "compare/search_track.h"

// The AVX-512 kernel's code with generic 64-byte vectors (see the .cpp).
void track_scores_wide_emulated(const SearchTrack& A, const SearchTrack& B, int first, int count, int normType,
                                int scoreType, float* out);

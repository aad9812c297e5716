#pragma once

#include <cstdint>

#include "compare/filter_steps.h"
#include "compare/search_track.h"
#include "compare/short_pair_lanes.h"

// The AVX-512 kernel's code with generic 64-byte vectors (see the .cpp).
void track_scores_wide_emulated(const SearchTrack& A, const SearchTrack& B, int first, int count, int normType,
                                int scoreType, float* out);
// The AVX-512 lane search of short pairs (16 lanes) likewise.
uint32_t short_lane_search_wide_emulated(const ShortPairLanes& pairs, int normType, int scoreType,
                                         ScoreEntry* out);
// The AVX-512 filter steps (blocks of 8 shifts) likewise.
const FilterSteps& filter_steps_wide_emulated();

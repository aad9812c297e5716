// Best shift searches of several short pairs at once, one pair per vector lane. Where
// tracks are short, a search's fixed costs (its range, divisor, padded copies, finishing
// and scan) outweigh its sums; with one pair per lane they are paid once per vector of
// pairs, and every step of the sums serves as many pairs as a vector has lanes.
#pragma once

#include <cstdint>
#include <utility>  // the index sequences of the lane search's shuffles

#include "compare/search_track.h"
#include "compare/shift_range.h"
#include "core/records.h"

// The pairs a lane search takes: every track of both sequences (and of the mirrored
// second) at most SHORT_LANE_LONGEST values long, and the admissible shifts within
// +-SHORT_LANE_FARTHEST (always so for minCommon >= 0).
constexpr int SHORT_LANE_LONGEST = 64;
constexpr int SHORT_LANE_FARTHEST = 64;
constexpr int MOST_LANES = 16;

// One vector of pairs: lane l holds pair l, for l < lanes. Each pointer is track 0 of a
// sequence's ntracks consecutive views.
struct ShortPairLanes {
    int lanes = 0;
    int ntracks = 0;
    int usemirroring = 0;
    const SearchTrack* first[MOST_LANES] = {};
    const SearchTrack* second[MOST_LANES] = {};
    const SearchTrack* second_mirrored[MOST_LANES] = {};  // with mirroring
    ShiftRange range[MOST_LANES] = {};                    // admissible_shifts of the pair
};

// Writes out[l] = what the plain best shift search gives for pair l, bit for bit, for
// score styles 0 ... 3, and returns the lanes written, a bit each; out holds
// MOST_LANES entries, any of which it may overwrite. A lane whose prepared
// values are not all finite (styles 0 and 3, where a product with a padding 0 would
// not vanish) is left out, for the caller to search alone.
using ShortLaneSearch = uint32_t (*)(const ShortPairLanes& pairs, int normType, int scoreType,
                                     ScoreEntry* out);


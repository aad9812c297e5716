// The shifts a best shift search tries, from the lengths of the two first tracks and
// the least overlap fraction minCommon.
#pragma once

#include "core/records.h"

// Every track holds at most 1024 values, so beyond these shifts every track pair lies
// apart and every score repeats the one at the bound (the scores of tracks that lie
// apart do not depend on the gap). A tie keeps the shift nearer 0, so a search clamped
// to these bounds finds what the unbounded one finds, and its shift fits the 16-bit
// field.
constexpr int FARTHEST_DISTINCT_SHIFT = 1025;

struct ShiftRange {
    int first;  // s0
    int last;   // s1; no shift is admissible when first > last
};

// s0 = L - lenA and s1 = lenB - L with L = ceil(minCommon * min(lenA, lenB)) in single
// precision, clamped to -FARTHEST_DISTINCT_SHIFT ... FARTHEST_DISTINCT_SHIFT. L is
// formed without overflow for any minCommon; an L that is not a number (a minCommon
// that is not a number, or an infinite one against an empty track) admits no shift.
ShiftRange admissible_shifts(int lenA, int lenB, float minCommon);

// trk_len of track 0 of the two sequences; 0 for both when the first sequence has no
// tracks (no track 0 to read).
struct FirstTrackLengths {
    int lenA;
    int lenB;
};
FirstTrackLengths first_track_lengths(const Sequence* sequences, const Track* tracks, int a, int b);

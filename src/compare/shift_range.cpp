#include "compare/shift_range.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

ShiftRange admissible_shifts(int lenA, int lenB, float minCommon) {
    constexpr ShiftRange none = {1, 0};
    const int shorter = lenA < lenB ? lenA : lenB;
    const float least = std::ceil(minCommon * static_cast<float>(shorter));
    if (std::isnan(least)) return none;
    // Any L beyond +-2^20 gives the same clamped range as the bound itself: a larger L
    // empties the range (2L > lenA + lenB), a smaller one reaches past both clamps.
    constexpr float bound = 1048576.0f;
    const int64_t L = static_cast<int64_t>(least > bound ? bound : (least < -bound ? -bound : least));
    int64_t first = L - lenA;
    int64_t last = lenB - L;
    if (first > last) return none;
    if (first < -FARTHEST_DISTINCT_SHIFT) first = -FARTHEST_DISTINCT_SHIFT;
    if (last > FARTHEST_DISTINCT_SHIFT) last = FARTHEST_DISTINCT_SHIFT;
    return {static_cast<int>(first), static_cast<int>(last)};
}

FirstTrackLengths first_track_lengths(const Sequence* sequences, const Track* tracks, int a, int b) {
    const ptrdiff_t N = sequences[a].ntracks;
    if (N <= 0) return {0, 0};
    return {tracks[a * N].trk_len, tracks[b * N].trk_len};
}

#include "compare/track_stats.h"

#include <cmath>

namespace {

// The sum both getTrackSum and the mean inside getTrackDeviation use: the two must be
// the same value, formed in the same order.
float sum_of_values(const Track& track) {
    float sum = 0.0f;
    for (int k = 0; k < track.trk_len; ++k) sum += track.trk[k];
    return sum;
}

}  // namespace

float getTrackMax(const Track& track) {
    float m = 0.0f;
    for (int k = 0; k < track.trk_len; ++k) {
        const float magnitude = std::fabs(track.trk[k]);
        if (magnitude > m) m = magnitude;  // a NaN never replaces the running max
    }
    return m;
}

float getTrackMin(const Track& track) {
    // Starts from the first slot whatever trk_len says; for an empty track that is the
    // slot's content (0 for a track that never held values). Nothing reads min.
    float m = track.trk[0];
    for (int k = 1; k < track.trk_len; ++k) {
        if (track.trk[k] < m) m = track.trk[k];
    }
    return m;
}

float getTrackSum(const Track& track) { return sum_of_values(track); }

float getTrackAvg(const Track& track) {
    if (track.trk_len == 0) return 0.0f;
    return sum_of_values(track) / static_cast<float>(track.trk_len);
}

float getTrackDeviation(const Track& track) {
    const int n = track.trk_len;
    if (n < 2) return 0.0f;
    const float mean = sum_of_values(track) / static_cast<float>(n);
    float q = 0.0f;
    for (int k = 0; k < n; ++k) {
        const float difference = track.trk[k] - mean;
        const float square = difference * difference;
        q += square;
    }
    return std::sqrt(q / static_cast<float>(n - 1));
}

void refreshTrackStats(Track& track) {
    track.max = getTrackMax(track);
    track.min = getTrackMin(track);
    track.avg = getTrackAvg(track);
    track.sum = getTrackSum(track);
    track.deviation = getTrackDeviation(track);
}

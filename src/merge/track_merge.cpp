#include "merge/track_merge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "compare/track_stats.h"
#include "core/fatal.h"
#include "core/state.h"

namespace {

enum class MergeRule { average, semiAverage };

// The weight of a merged position where neither track is present, under averageMerge.
constexpr float AVERAGE_ABSENT_WEIGHT = -100.0f;

// A weight sum is stored whole: the sum of two 16-bit weights lies within +-65536, where
// a float holds every integer exactly. Only reading it back as a 16-bit weight saturates.
float stored_weight_sum(int sum) { return static_cast<float>(sum); }

float merged_value(MergeRule rule, bool hasA, bool hasB, float a, float b, int wA, int wB) {
    const bool weighted = weighting == 1;
    if (hasA && hasB) {
        if (!weighted) return (a + b) * 0.5f;
        // Denominator summed as integers, then converted; a zero sum is left to IEEE.
        const float numerator = a * static_cast<float>(wA) + b * static_cast<float>(wB);
        return numerator / static_cast<float>(wA + wB);
    }
    const float value = hasA ? a : b;
    if (rule == MergeRule::semiAverage) return value;
    if (!weighted) return value * 0.5f;
    // The one division done in double: the single-precision product over weight + 1.
    const int weight = hasA ? wA : wB;
    const float product = value * static_cast<float>(weight);
    return static_cast<float>(static_cast<double>(product) / static_cast<double>(weight + 1));
}

void merge_positions(Track& dst, const Track& A, const Track& B, int s, MergeRule rule) {
    const int64_t lenA = A.trk_len;
    const int64_t lenB = B.trk_len;
    const int64_t start = std::min<int64_t>(0, -static_cast<int64_t>(s));
    int64_t end = std::max<int64_t>(lenA, lenB - s);
    if (end - start > MAX_TRACK_LENGTH) {
        report("Warning: merged track length (%lld), exceeds MAX_TRACK_LENGTH (%d)\n",
               static_cast<long long>(end - start), MAX_TRACK_LENGTH);
        report("Warning: track has been truncated to MAX_TRACK_LENGTH (%d)\n", MAX_TRACK_LENGTH);
        end = start + MAX_TRACK_LENGTH;  // keeps the lowest positions of the range
    }
    const int length = static_cast<int>(end - start);

    const int16_t outsideWeight = rule == MergeRule::average ? 1 : 0;
    bool present[MAX_TRACK_LENGTH];
    int count = 0;
    for (int k = 0; k < length; ++k) {
        const int64_t i = start + k;
        const int64_t j = i + s;
        const bool hasA = i >= 0 && i < lenA;
        const bool hasB = j >= 0 && j < lenB;
        const int wA = hasA ? getTrackWeight(A, static_cast<int>(i), outsideWeight) : outsideWeight;
        const int wB = hasB ? getTrackWeight(B, static_cast<int>(j), outsideWeight) : outsideWeight;
        present[k] = hasA || hasB;
        if (!present[k]) {
            // No value is written: the position keeps the 0 of the fresh track.
            dst.weight[k] = rule == MergeRule::average ? AVERAGE_ABSENT_WEIGHT : 0.0f;
            continue;
        }
        ++count;
        const float a = hasA ? A.trk[i] : 0.0f;
        const float b = hasB ? B.trk[j] : 0.0f;
        dst.trk[k] = merged_value(rule, hasA, hasB, a, b, wA, wB);
        dst.weight[k] = stored_weight_sum(wA + wB);
    }

    // Compaction: `count` positions from the first present one move down to 0. For tracks
    // that lie apart this keeps the gap and drops as many present positions at the end.
    int first = 0;
    while (first < length && !present[first]) ++first;
    if (count > 0 && first > 0) {
        std::memmove(dst.trk, dst.trk + first, sizeof(float) * count);
        std::memmove(dst.weight, dst.weight + first, sizeof(float) * count);
    }
    dst.trk_len = static_cast<uint16_t>(count);
}

float largest_stored_weight(const Track& track) {
    if (track.trk_len == 0) return 1.0f;
    float largest = track.weight[0];
    for (int p = 1; p < track.trk_len; ++p) {
        if (track.weight[p] > largest) largest = track.weight[p];
    }
    return largest;
}

// Cuts positions whose weight is not above largest weight x cuts from both ends, once the
// largest weight exceeds floor(1 / cuts). Both scans stop at the track's ends at the
// latest: when no position is above the threshold each counts the whole length and the
// track ends empty, as for scans that cross.
void trim_thin_ends(Track& track, int& cutstart, int& cutend) {
    cutstart = 0;
    cutend = 0;
    const float largest = largest_stored_weight(track);
    const float limit = static_cast<float>(std::floor(1.0 / static_cast<double>(cuts)));
    if (!(largest > limit)) return;  // cuts 0 gives an infinite limit: never trimmed
    const float threshold = largest * cuts;
    const int length = track.trk_len;
    auto thin = [&](int p) { return static_cast<float>(getTrackWeight(track, p, 1)) <= threshold; };
    while (cutstart < length && thin(cutstart)) ++cutstart;
    while (cutend < length && thin(length - 1 - cutend)) ++cutend;
    const int kept = length - cutstart - cutend;
    if (kept <= 0) {
        track.trk_len = 0;
        return;
    }
    if (cutstart > 0) {
        std::memmove(track.trk, track.trk + cutstart, sizeof(float) * kept);
        std::memmove(track.weight, track.weight + cutstart, sizeof(float) * kept);
    }
    track.trk_len = static_cast<uint16_t>(kept);
}

void copy_name(Track& dst, const Track& src) {
    const int length = stored_text_length(src.name, TRACK_NAME_BYTES);
    std::memcpy(dst.name, src.name, length);
    std::memset(dst.name + length, 0, TRACK_NAME_BYTES - length);
}

}  // namespace

int16_t getTrackWeight(const Track& track, int position, int16_t defaultWeight) {
    if (position < 0 || position >= track.trk_len) return defaultWeight;
    const float stored = track.weight[position];
    if (std::isnan(stored)) return 0;
    if (stored >= static_cast<float>(INT16_MAX)) return INT16_MAX;
    if (stored <= static_cast<float>(INT16_MIN)) return INT16_MIN;
    return static_cast<int16_t>(stored);  // truncation toward zero
}

void averageMerge(Track& dst, const Track& A, const Track& B, int s) {
    merge_positions(dst, A, B, s, MergeRule::average);
}

void semiAverageMerge(Track& dst, const Track& A, const Track& B, int s) {
    merge_positions(dst, A, B, s, MergeRule::semiAverage);
}

void mergeTrack(Track& dst, const Track& A, const Track& B, int s, int& cutstart, int& cutend) {
    if (mergeStyle == 0) {
        averageMerge(dst, A, B, s);
    } else if (mergeStyle == 1) {
        semiAverageMerge(dst, A, B, s);
    } else {
        fatal("Invalid mergeStyle passed to merge(...) function\n");
    }
    trim_thin_ends(dst, cutstart, cutend);
    copy_name(dst, A);
    refreshTrackStats(dst);
}

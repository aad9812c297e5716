// How a sequence's track lies in the frame of the root above it, for the drawing: the
// placement of the result model, on the values the plot keeps.
#pragma once

#include <cstdint>

#include "result_model.h"

inline bool has_values(const ResultSequence& s, size_t track) {
    return track < s.tracks.size() && !s.tracks[track].values.empty();
}

// First column past the end of `track` of `s` in the root's frame.
inline int64_t track_end(const ResultSequence& s, size_t track) {
    return placed_end(s, track < s.tracks.size() ? s.tracks[track].values.size() : 0);
}

// Index into the values of `track` of `s` of the value at `column` of the root's frame,
// which must lie in alignmentshift .. track_end - 1.
inline size_t track_index_at(const ResultSequence& s, size_t track, int64_t column) {
    return source_index(s, s.tracks[track].values.size(), column);
}

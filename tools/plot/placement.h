// How a sequence's track lies in the frame of the root above it: from its
// alignmentshift on, reversed when its mirrored flag is set. Columns are 64-bit: a
// shift near the end of the int range still places every value past it.
#pragma once

#include <cstdint>

#include "result_document.h"

inline bool has_values(const PlotSequence& s, size_t track) {
    return track < s.tracks.size() && !s.tracks[track].values.empty();
}

// First column past the end of `track` of `s` in the root's frame.
inline int64_t placed_end(const PlotSequence& s, size_t track) {
    const int64_t length = track < s.tracks.size() ? static_cast<int64_t>(s.tracks[track].values.size()) : 0;
    return int64_t{s.alignmentshift} + length;
}

// Index into the values of `track` of `s` of the value at `column` of the root's frame,
// which must lie in alignmentshift .. placed_end - 1.
inline size_t source_index(const PlotSequence& s, size_t track, int64_t column) {
    const size_t length = s.tracks[track].values.size();
    const size_t k = static_cast<size_t>(column - int64_t{s.alignmentshift});
    return s.mirrored != 0 ? length - 1 - k : k;
}

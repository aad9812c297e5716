// How a sequence's track lies in the frame of the root above it: from its
// alignmentshift on, reversed when its mirrored flag is set.
#pragma once

#include "result_document.h"

// Index into the values of `track` of `s` that lies at `column` of the root's frame, or
// -1 where the track does not reach.
inline int source_index(const PlotSequence& s, size_t track, int column) {
    if (track >= s.tracks.size()) return -1;
    const int length = static_cast<int>(s.tracks[track].values.size());
    const long k = static_cast<long>(column) - s.alignmentshift;
    if (k < 0 || k >= length) return -1;
    return s.mirrored != 0 ? length - 1 - static_cast<int>(k) : static_cast<int>(k);
}

// First column past the end of `track` of `s` in the root's frame.
inline long placed_end(const PlotSequence& s, size_t track) {
    const long length = track < s.tracks.size() ? static_cast<long>(s.tracks[track].values.size()) : 0;
    return static_cast<long>(s.alignmentshift) + length;
}

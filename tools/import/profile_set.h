// The profiles an import gathers before it writes the input document: one entry per
// sequence, each with the same number of tracks.
#pragma once

#include <string>
#include <vector>

struct ImportTrack {
    std::vector<float> values;
    std::vector<float> weights;  // empty: every weight 1
};

struct ImportSequence {
    std::string identifier;
    std::vector<ImportTrack> tracks;
};

struct ProfileSet {
    std::vector<std::string> track_names;
    std::vector<ImportSequence> sequences;
};

// What the document holds at most, as the clustering tool reads it.
constexpr size_t MOST_VALUES = 1024;
constexpr size_t MOST_SEQUENCES = 65535;

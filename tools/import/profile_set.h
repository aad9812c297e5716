// The profiles an import gathers before it writes the input document: one entry per
// sequence, each with the same number of tracks.
#pragma once

#include <cstddef>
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
// Tracks of all sequences together: the tool keeps two records of about 8 KB for each,
// so more would need hundreds of gigabytes.
constexpr size_t MOST_TRACKS_IN_ALL = size_t{1} << 24;

// The merge counts weights as signed 16-bit whole numbers: a weight must be one, or the
// merge would read another number than the table gave (0.5 as 0).
constexpr float LEAST_WEIGHT = -32768.0f;
constexpr float MOST_WEIGHT = 32767.0f;

inline bool is_counted_weight(float weight) {
    return weight >= LEAST_WEIGHT && weight <= MOST_WEIGHT && weight == static_cast<float>(static_cast<int>(weight));
}

// Ends the process with a message naming `place` (and the cell as written, when there
// is one) for a weight the merge would not read as it is (not is_counted_weight).
void check_weight(float weight, const std::string& place, const std::string* cell);

// The result as the viewer page carries it: the tree, and for every track index the
// values of the input sequences in the dendrogram's leaf order, each row already laid
// into the root's frame (reversed where the sequence is mirrored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "result_model.h"

// Heatmap cells (input sequences x frame width x track indices) one page may hold. The
// page keeps a sum and a count of every cell, five bytes, besides the values: at this
// bound some 300 MB in the browser, and a file of at most about 180 MB.
constexpr uint64_t MAX_VIEWER_CELLS = uint64_t{1} << 25;

struct ViewerTrack {
    std::string name;                // the track's name in the first input sequence
    std::vector<uint32_t> lengths;   // values of each row
    std::vector<float> values;       // the rows one after the other, in frame order
};

struct ViewerData {
    // Per sequence, in document order.
    std::vector<int32_t> ss1, ss2;
    std::vector<float> height;      // join height, as the picture draws it; 0 for a leaf
    std::vector<double> distance;   // merge score, NaN where the document has none
    std::string identifiers;        // every identifier, one after the other
    std::vector<uint32_t> identifier_ends;
    // Per row (an input sequence), top row first.
    std::vector<int32_t> leaf_order;   // document position of the row's sequence
    std::vector<int32_t> row_start;    // first column of the row in the frame
    std::vector<uint8_t> row_mirrored;
    int64_t frame_start = 0;  // alignmentshift of column 0
    int64_t frame_width = 0;
    std::vector<ViewerTrack> tracks;
};

// Builds the page's data for the track indices `tracks`. Ends with one "Error: ..." line
// when the heatmaps would hold more than MAX_VIEWER_CELLS cells.
ViewerData viewer_data(const ResultModel& document, const std::vector<size_t>& tracks);

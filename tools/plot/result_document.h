// The result document as the plotting program sees it: every sequence with the fields
// that describe the tree and the values of its tracks.
#pragma once

#include <string>
#include <vector>

struct PlotTrack {
    std::string name;
    // Values in the sequence's own orientation; NaN where the document holds null.
    std::vector<float> values;
};

struct PlotSequence {
    std::string identifier;
    std::vector<PlotTrack> tracks;
    int order = -1;
    int ss1 = -1;  // position of the first child; -1 for an input sequence
    int ss2 = -1;
    int treesize = 1;
    double distance = 0.0;  // the merge score; NaN where the document holds null
    int mirrored = 0;
    int shift = 0;
    int alignmentshift = 0;  // offset in the frame of the topmost cluster above
};

struct ResultDocument {
    int scoreStyle = 1;
    int usemirroring = 0;
    bool has_sequencelist = false;
    std::vector<PlotSequence> sequences;  // in document order: inputs, then clusters
};

inline bool is_leaf(const PlotSequence& s) { return s.ss1 == -1; }

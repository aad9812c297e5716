// A result document as the export tool needs it: the tree of every sequence and, on
// request, the values and weights of its tracks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ExportTrack {
    int64_t length = 0;          // number of values in the document
    std::vector<float> values;   // kept only when asked for; NaN where the document holds null
    std::vector<float> weights;  // kept only when asked for
};

struct ExportSequence {
    std::string identifier;
    std::vector<ExportTrack> tracks;
    int64_t order = -1;
    int64_t ss1 = -1;  // position of the first child; -1 for an input sequence
    int64_t ss2 = -1;
    int64_t treesize = 1;
    double distance = 0.0;  // the merge score; NaN where the document holds null
    int64_t mirrored = 0;
    int64_t alignmentshift = 0;
};

struct ResultTree {
    std::vector<ExportSequence> sequences;  // in document order
    std::vector<int64_t> parent;            // position of each sequence's cluster, -1 for a root
    std::vector<int64_t> leaves;            // positions of the input sequences, in document order
    std::vector<int64_t> clusters;          // positions of the clusters, in merge order
    int64_t roots = 0;                      // number of trees
};

inline bool is_leaf(const ExportSequence& s) { return s.ss1 == -1; }

// What the reader keeps of the tracks besides their lengths.
struct TrackSelection {
    int64_t track = -1;           // -1: every track index
    bool leaves = false;          // keep the values of input sequences
    bool clusters = false;        // keep the values and weights of clusters
};

// Reads the document in `file` (the "null" lines that may precede it are skipped),
// streamed through the project's parser, and checks that its children form a forest.
// On any fault prints one "Error: ..." line naming `source` and ends with status 1.
ResultTree read_result_tree(std::FILE* file, const std::string& source, const TrackSelection& keep);

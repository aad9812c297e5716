// One result document of aligncluster as the side tools see it: every sequence with the
// fields that describe the tree, the tree itself (parents, leaves, clusters, roots) and
// the placement of a sequence's tracks in the frame of the root above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ResultTrack {
    std::string name;
    int64_t length = 0;          // number of values in the document
    std::vector<float> values;   // kept only when asked for; NaN where the document holds null
    std::vector<float> weights;  // kept only when asked for
};

struct ResultSequence {
    std::string identifier;
    std::vector<ResultTrack> tracks;
    int64_t order = -1;
    int64_t ss1 = -1;  // position of the first child; -1 for an input sequence
    int64_t ss2 = -1;
    int64_t treesize = 1;
    double distance = 0.0;  // the merge score; NaN where the document holds null
    int64_t mirrored = 0;
    int64_t shift = 0;
    int64_t alignmentshift = 0;  // offset in the frame of the topmost cluster above, 32 bits
};

inline bool is_leaf(const ResultSequence& s) { return s.ss1 == -1; }

struct ResultModel {
    int64_t scoreStyle = 1;
    int64_t usemirroring = 0;
    std::vector<ResultSequence> sequences;  // in document order: inputs, then clusters
    // Children come before their cluster and every sequence is the child of at most one:
    // the reader checks both, so the sequences form a forest.
    std::vector<int64_t> parent;    // position of each sequence's cluster, -1 for a root
    std::vector<int64_t> leaves;    // positions of the input sequences, in document order
    std::vector<int64_t> clusters;  // positions of the clusters, in merge order
    std::vector<int64_t> roots;     // positions of the sequences without a parent, in document order
};

// The leaves from top to bottom as a dendrogram draws them: each root's subtree in
// document order of the roots, the first child's subtree before the second's. Walks
// with a stack of its own: a chain of merges makes a tree 65534 levels deep.
std::vector<int64_t> tree_order(const ResultModel& model);

// Height of every sequence's join: height = top - distance, with top the larger of 0 and
// the highest finite merge score, so a better merge joins lower and no height is below 0;
// a cluster whose score is not finite joins at the greatest finite height; leaves at 0.
// The reader has refused scores so far apart that a height would overflow.
std::vector<double> merge_heights(const ResultModel& model);

// Number of input sequences below each sequence (1 for an input sequence).
std::vector<int64_t> leaf_counts(const ResultModel& model);

// Placement in the root's frame: a track of `s` lies from its alignmentshift on, value k
// at alignmentshift + k, or reversed (value length - 1 - k there) when `s` is mirrored.
// Columns are 64-bit: a shift near the end of the 32-bit range still places every value.
inline int64_t placed_start(const ResultSequence& s) { return s.alignmentshift; }
inline int64_t placed_end(const ResultSequence& s, size_t length) {
    return s.alignmentshift + static_cast<int64_t>(length);
}
// Index into a track of `length` values of the value at `column`, which must lie in
// placed_start .. placed_end - 1.
inline size_t source_index(const ResultSequence& s, size_t length, int64_t column) {
    const size_t k = static_cast<size_t>(column - s.alignmentshift);
    return s.mirrored != 0 ? length - 1 - k : k;
}

// Heights of the merges for a linkage matrix or a tree: small for close pairs, never
// below 0. A merge's "distance" is its score, higher for a better match, so
//     height = top - distance,   top = the larger of 0 and the highest finite score;
// a score that is not finite gets the greatest finite height. Input sequences sit at 0.
#pragma once

#include <vector>

#include "result_tree.h"

// One height per sequence of the document, in document order.
std::vector<double> merge_heights(const ResultTree& tree);

// Heights lifted where a cluster sits below one of its children: each cluster at least
// as high as its highest child, so that no branch is negative.
std::vector<double> lifted_heights(const ResultTree& tree, const std::vector<double>& heights);

// Number of input sequences below each sequence (1 for an input sequence).
std::vector<int64_t> leaf_counts(const ResultTree& tree);

// Heights of the merges for a linkage matrix or a tree, from the merge scores
// (merge_heights of the result model): small for close pairs, never below 0.
#pragma once

#include <vector>

#include "result_model.h"

// Heights lifted where a cluster sits below one of its children: each cluster at least
// as high as its highest child, so that no branch is negative.
std::vector<double> lifted_heights(const ResultModel& tree, const std::vector<double>& heights);

// Number of input sequences below each sequence (1 for an input sequence).
std::vector<int64_t> leaf_counts(const ResultModel& tree);

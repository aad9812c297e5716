// Heights of the merges for a linkage matrix or a tree, from the merge scores
// (merge_heights of the result model): small for close pairs, never below 0.
#pragma once

#include <vector>

#include "result_model.h"

// Heights lifted where a cluster sits below one of its children: each cluster at least
// as high as its highest child, so that no branch is negative.
std::vector<double> lifted_heights(const ResultModel& tree, const std::vector<double>& heights);

// Heights that never fall along the merge order: each merge at least a little higher
// than the merge before it (a tie or a drop is raised by the least step a double
// takes), so at least as high as its children. Cutting such a tree below the k-1 last
// merges gives exactly k clusters, the clusters of --k k, as SciPy's fcluster
// "maxclust" and the colouring of its dendrogram expect.
std::vector<double> monotonic_heights(const ResultModel& tree, const std::vector<double>& heights);

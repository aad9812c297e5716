// Where every sequence of the tree sits in the picture: the order of the leaves, the
// height of every join and the vertical place of every sequence, in row units.
#pragma once

#include <vector>

#include "result_model.h"

struct TreeLayout {
    std::vector<int64_t> leaf_order;  // leaf positions, top row first (tree_order)
    std::vector<double> height;   // per sequence; 0 for a leaf
    std::vector<double> row;      // per sequence: centre in rows (leaf k at k + 0.5)
    double top = 0.0;             // height = top - distance
    double max_height = 0.0;
    std::vector<int64_t> flat_cluster;  // per sequence under a cut (cluster_marks.h); empty without one
};

// Leaves in tree order: each root's subtree in turn, the first child's subtree before
// the second's. Join heights (merge_heights) follow the merge score: a higher score (a better match in
// every score style) joins lower. height = top - distance with top the larger of 0 and
// the highest cluster distance, so heights are never negative and, for the default
// squared-difference style (scores at or below 0), equal -distance. A cluster whose
// distance is not finite joins at the greatest finite height.
TreeLayout layout_tree(const ResultModel& document);

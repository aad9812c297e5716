#include "merge_heights.h"

#include <algorithm>
#include <cmath>

std::vector<double> merge_heights(const ResultTree& tree) {
    double top = 0.0;
    for (const int64_t p : tree.clusters) {
        const double d = tree.sequences[p].distance;
        if (std::isfinite(d)) top = std::max(top, d);
    }
    double greatest = 0.0;
    for (const int64_t p : tree.clusters) {
        const double d = tree.sequences[p].distance;
        if (std::isfinite(d)) greatest = std::max(greatest, top - d);
    }
    std::vector<double> heights(tree.sequences.size(), 0.0);
    for (const int64_t p : tree.clusters) {
        const double d = tree.sequences[p].distance;
        heights[p] = std::isfinite(d) ? top - d : greatest;
    }
    return heights;
}

// Children stand before their cluster, so one pass in document order sees every
// child's final height before its parent's.
std::vector<double> lifted_heights(const ResultTree& tree, const std::vector<double>& heights) {
    std::vector<double> lifted = heights;
    for (const int64_t p : tree.clusters) {
        const ExportSequence& s = tree.sequences[p];
        lifted[p] = std::max({lifted[p], lifted[s.ss1], lifted[s.ss2]});
    }
    return lifted;
}

std::vector<int64_t> leaf_counts(const ResultTree& tree) {
    std::vector<int64_t> counts(tree.sequences.size(), 1);
    for (const int64_t p : tree.clusters) {
        const ExportSequence& s = tree.sequences[p];
        counts[p] = counts[s.ss1] + counts[s.ss2];
    }
    return counts;
}

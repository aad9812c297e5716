/*
 * Derives the leaf order, the join heights and the leaf counts from a model whose tree is already
 * linked. Each function leaves the model unchanged and returns a new vector: heights and counts
 * are indexed by sequence position, while the order lists positions. Indexing is unchecked, so
 * children and roots must be valid positions.
 */
#include "result_model.h"

#include <algorithm>
#include <cmath>

std::vector<int64_t> tree_order(const ResultModel& model) {
    std::vector<int64_t> order;
    order.reserve(model.leaves.size());
    // Filled in reverse, since the stack is popped at the back: the first root comes out first.
    std::vector<int64_t> pending(model.roots.rbegin(), model.roots.rend());
    while (!pending.empty()) {
        const int64_t p = pending.back();
        pending.pop_back();
        const ResultSequence& s = model.sequences[static_cast<size_t>(p)];
        if (is_leaf(s)) {
            order.push_back(p);
        } else {
            pending.push_back(s.ss2);  // the first child is taken first
            pending.push_back(s.ss1);
        }
    }
    return order;
}

std::vector<double> merge_heights(const ResultModel& model) {
    double top = 0.0;
    for (const int64_t p : model.clusters) {
        const double d = model.sequences[static_cast<size_t>(p)].distance;
        if (std::isfinite(d)) top = std::max(top, d);
    }
    double greatest = 0.0;
    for (const int64_t p : model.clusters) {
        const double d = model.sequences[static_cast<size_t>(p)].distance;
        // With scores 5, 2 and NaN, top is 5 and greatest becomes 3, so the clusters join at 0, 3
        // and 3.
        if (std::isfinite(d)) greatest = std::max(greatest, top - d);
    }
    std::vector<double> heights(model.sequences.size(), 0.0);
    for (const int64_t p : model.clusters) {
        const double d = model.sequences[static_cast<size_t>(p)].distance;
        heights[static_cast<size_t>(p)] = std::isfinite(d) ? top - d : greatest;
    }
    return heights;
}

// Children stand before their cluster, so one pass in document order sees every
// child's count before its parent's.
std::vector<int64_t> leaf_counts(const ResultModel& model) {
    std::vector<int64_t> counts(model.sequences.size(), 1);
    for (const int64_t p : model.clusters) {
        const ResultSequence& s = model.sequences[static_cast<size_t>(p)];
        counts[static_cast<size_t>(p)] = counts[static_cast<size_t>(s.ss1)] + counts[static_cast<size_t>(s.ss2)];
    }
    return counts;
}

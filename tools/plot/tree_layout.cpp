#include "tree_layout.h"

#include <algorithm>
#include <cmath>

namespace {

// Walks with an explicit stack: a chain of merges makes trees tens of thousands deep.
void append_leaves(const ResultDocument& document, int root, std::vector<int>& leaves) {
    std::vector<int> pending{root};
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        const PlotSequence& s = document.sequences[p];
        if (is_leaf(s)) {
            leaves.push_back(p);
        } else {
            pending.push_back(s.ss2);  // the first child is taken first
            pending.push_back(s.ss1);
        }
    }
}

}  // namespace

TreeLayout layout_tree(const ResultDocument& document) {
    const size_t count = document.sequences.size();
    TreeLayout layout;
    std::vector<bool> has_parent(count, false);
    for (const PlotSequence& s : document.sequences) {
        if (!is_leaf(s)) has_parent[s.ss1] = has_parent[s.ss2] = true;
    }
    for (size_t p = 0; p < count; ++p) {
        if (!has_parent[p]) layout.roots.push_back(static_cast<int>(p));
    }
    for (int root : layout.roots) append_leaves(document, root, layout.leaf_order);

    for (const PlotSequence& s : document.sequences) {
        if (!is_leaf(s) && std::isfinite(s.distance)) layout.top = std::max(layout.top, s.distance);
    }
    layout.height.assign(count, 0.0);
    for (size_t p = 0; p < count; ++p) {
        const PlotSequence& s = document.sequences[p];
        if (!is_leaf(s) && std::isfinite(s.distance)) layout.height[p] = layout.top - s.distance;
        layout.max_height = std::max(layout.max_height, layout.height[p]);
    }
    for (size_t p = 0; p < count; ++p) {
        const PlotSequence& s = document.sequences[p];
        if (!is_leaf(s) && !std::isfinite(s.distance)) layout.height[p] = layout.max_height;
    }

    // Children precede their cluster, so one pass in document order places them first.
    layout.row.assign(count, 0.0);
    for (size_t k = 0; k < layout.leaf_order.size(); ++k) {
        layout.row[layout.leaf_order[k]] = static_cast<double>(k) + 0.5;
    }
    for (size_t p = 0; p < count; ++p) {
        const PlotSequence& s = document.sequences[p];
        if (!is_leaf(s)) layout.row[p] = (layout.row[s.ss1] + layout.row[s.ss2]) / 2.0;
    }
    return layout;
}

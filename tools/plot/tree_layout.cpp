/*
 * Computes the dendrogram's geometry from the leaf order and join heights that tree_order and
 * merge_heights return; flat_cluster stays empty here.
 */
#include "tree_layout.h"

#include <algorithm>
#include <cmath>

TreeLayout layout_tree(const ResultModel& document) {
    const size_t count = document.sequences.size();
    TreeLayout layout;
    layout.leaf_order = tree_order(document);
    for (const ResultSequence& s : document.sequences) {
        if (!is_leaf(s) && std::isfinite(s.distance)) layout.top = std::max(layout.top, s.distance);
    }
    layout.height = merge_heights(document);
    for (const double h : layout.height) layout.max_height = std::max(layout.max_height, h);
    // Children precede their cluster, so one pass in document order places them first.
    layout.row.assign(count, 0.0);
    for (size_t k = 0; k < layout.leaf_order.size(); ++k) {
        layout.row[static_cast<size_t>(layout.leaf_order[k])] = static_cast<double>(k) + 0.5;
    }
    for (size_t p = 0; p < count; ++p) {
        const ResultSequence& s = document.sequences[p];
        // The midpoint of the two children, not of all leaves below: leaves at 0.5 and 1.5 join at
        // 1.0, and that join with a leaf at 2.5 sits at 1.75.
        if (!is_leaf(s)) layout.row[p] = (layout.row[static_cast<size_t>(s.ss1)] + layout.row[static_cast<size_t>(s.ss2)]) / 2.0;
    }
    return layout;
}

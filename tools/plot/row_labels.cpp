/*
 * Decides which rows beside the dendrogram get a text label at a given row height, and writes
 * those labels as SVG. choose_row_labels takes one of three paths: every leaf on tall rows, one
 * label per run of a flat cluster when the layout carries a cut, or else every n-th leaf. Its
 * result feeds both row_labels_width, which estimates the space needed, and draw_row_labels, so
 * the font size stored with the labels must suit both.
 */
#include "row_labels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "plot_geometry.h"
#include "svg_text.h"

namespace {

RowLabel leaf_label(const ResultModel& document, const TreeLayout& layout, int64_t p) {
    RowLabel label;
    label.sequence = p;
    label.row = layout.row[static_cast<size_t>(p)];
    label.text = shorten_text(document.sequences[static_cast<size_t>(p)].identifier, MAX_LABEL_CHARACTERS);
    return label;
}

// Runs of neighbouring rows in one flat cluster, labelled by their first identifier and
// their size. Where clusters are too thin for all their labels, the larger ones keep
// theirs: a label goes in only if it stands clear of every label placed before it.
std::vector<RowLabel> cluster_labels(const ResultModel& document, const TreeLayout& layout, double row_height) {
    const std::vector<int64_t>& order = layout.leaf_order;
    std::vector<RowLabel> runs;
    for (size_t begin = 0; begin < order.size();) {
        const int64_t number = layout.flat_cluster[static_cast<size_t>(order[begin])];
        size_t end = begin + 1;
        while (end < order.size() && layout.flat_cluster[static_cast<size_t>(order[end])] == number) ++end;
        RowLabel label = leaf_label(document, layout, order[begin]);
        // The middle of the run in row units: rows 2, 3 and 4 give begin 2 and end 5, hence 3.5,
        // which is the centre of row 3.
        label.row = static_cast<double>(begin + end) / 2;
        label.cluster = number;
        label.rows = end - begin;
        label.text += " (" + std::to_string(label.rows) + ")";
        runs.push_back(std::move(label));
        begin = end;
    }
    std::vector<size_t> by_size(runs.size());
    for (size_t k = 0; k < runs.size(); ++k) by_size[k] = k;
    // Largest runs first; the stable sort leaves equal runs in top-to-bottom order, so the upper
    // one is placed first.
    std::stable_sort(by_size.begin(), by_size.end(), [&](size_t a, size_t b) { return runs[a].rows > runs[b].rows; });
    const double spacing = SPARSE_LABEL_SPACING / row_height;  // in rows
    std::set<size_t> placed;  // indices into runs, whose rows grow with the index
    for (const size_t k : by_size) {
        // Row centres grow with the index, so the nearest placed labels are this position and the
        // one before it, and checking those two is enough.
        const auto next = placed.lower_bound(k);
        const bool clear_below = next == placed.end() || runs[*next].row - runs[k].row >= spacing;
        const bool clear_above = next == placed.begin() || runs[k].row - runs[*std::prev(next)].row >= spacing;
        if (clear_below && clear_above) placed.insert(k);
    }
    std::vector<RowLabel> labels;
    // The set iterates by index, which turns the order by size back into top to bottom.
    for (const size_t k : placed) labels.push_back(std::move(runs[k]));
    return labels;
}

}  // namespace

RowLabels choose_row_labels(const ResultModel& document, const TreeLayout& layout, double row_height) {
    RowLabels chosen;
    const std::vector<int64_t>& order = layout.leaf_order;
    // Both sparse paths divide by row_height, so zero and negative heights end here with no
    // labels.
    if (order.empty() || row_height <= 0) return chosen;
    if (row_height >= MIN_LABEL_ROW_HEIGHT) {
        // Text takes 0.8 of the row, 5.6 at a height of 7, and stops growing at 11, from a height
        // of 13.75 on.
        chosen.font = std::min(11.0, row_height * 0.8);
        for (const int64_t p : order) chosen.labels.push_back(leaf_label(document, layout, p));
        return chosen;
    }
    chosen.font = SPARSE_LABEL_FONT;
    if (!layout.flat_cluster.empty()) {
        chosen.per_cluster = true;
        chosen.labels = cluster_labels(document, layout, row_height);
        return chosen;
    }
    // Rounded up so that labels never come closer than the spacing: at a row height of 2, 11 / 2 =
    // 5.5 becomes every 6th leaf, 12 pixels apart.
    chosen.every = static_cast<size_t>(std::ceil(SPARSE_LABEL_SPACING / row_height));
    for (size_t k = 0; k < order.size(); k += chosen.every) {
        chosen.labels.push_back(leaf_label(document, layout, order[k]));
    }
    return chosen;
}

void draw_row_labels(std::string& svg, const RowLabels& chosen, double rows_top, double row_height, double x) {
    if (chosen.labels.empty()) return;
    if (chosen.per_cluster) {
        svg += "<g class=\"cluster-labels\" font-size=\"" + num(chosen.font) + "\" fill=\"#111\">\n";
    } else {
        svg += "<g class=\"leaf-labels\" data-every=\"" + std::to_string(chosen.every) + "\" font-size=\"" +
               num(chosen.font) + "\" fill=\"#111\">\n";
    }
    for (const RowLabel& label : chosen.labels) {
        const std::string place = "x=\"" + num(x) + "\" y=\"" + num(rows_top + label.row * row_height) +
                                  "\" dy=\"0.35em\">" + xml_escape(label.text);
        if (label.cluster > 0) {
            svg += "<text class=\"cluster-label\" data-cluster=\"" + std::to_string(label.cluster) + "\" data-rows=\"" +
                   std::to_string(label.rows) + "\" " + place + "</text>\n";
        } else {
            svg += "<text class=\"leaf-label\" data-sequence=\"" + std::to_string(label.sequence) + "\" " + place +
                   "</text>\n";
        }
    }
    svg += "</g>\n";
}

double row_labels_width(const RowLabels& chosen) {
    size_t longest = 0;
    for (const RowLabel& label : chosen.labels) longest = std::max(longest, text_characters(label.text));
    // Counts 0.62 of the font size per character plus 8 pixels: 10 characters at size 9 give 63.8.
    return chosen.labels.empty() ? 4 : 8 + 0.62 * chosen.font * static_cast<double>(longest);
}

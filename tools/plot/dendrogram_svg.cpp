#include "dendrogram_svg.h"

#include <algorithm>
#include <cmath>

#include "axis_ticks.h"
#include "cluster_marks.h"
#include "plot_limits.h"
#include "profile_palette.h"
#include "svg_text.h"
#include "thin_subtrees.h"

namespace {

double height_x(const PlotGeometry& g, const TreeLayout& layout, double height) {
    const double span = DENDROGRAM_WIDTH - LEAF_STUB;
    const double fraction = layout.max_height > 0 ? height / layout.max_height : 0.0;
    return g.leaf_x - LEAF_STUB - fraction * span;
}

// Merge scores at round numbers: height = top - score.
void draw_axis(std::string& svg, const TreeLayout& layout, const PlotGeometry& g, double rows_bottom) {
    const double y = rows_bottom + 8;
    const double x0 = height_x(g, layout, 0);
    const double x1 = height_x(g, layout, layout.max_height);
    svg += "<g class=\"dendrogram-axis\" font-size=\"9\" fill=\"#444\">";
    svg += "<path d=\"M" + num(x1) + " " + num(y) + "H" + num(x0) + "\" stroke=\"#888\"/>";
    const AxisTicks ticks = round_ticks(layout.top - layout.max_height, layout.top, 4);
    for (size_t k = 0; k < ticks.values.size(); ++k) {
        const double x = height_x(g, layout, layout.top - ticks.values[k]);
        svg += "<path d=\"M" + num(x) + " " + num(y) + "v4\" stroke=\"#888\"/>";
        svg += "<text class=\"tick\" x=\"" + num(x) + "\" y=\"" + num(y + 14) + "\" text-anchor=\"middle\">" +
               ticks.label(k) + "</text>";
    }
    svg += "<text x=\"" + num((x0 + x1) / 2) + "\" y=\"" + num(y + 26) +
           "\" text-anchor=\"middle\">merge score (better joins lower)</text>";
    svg += "</g>\n";
}

}  // namespace

double join_x(const PlotGeometry& g, const TreeLayout& layout, const ResultSequence& s, int64_t position) {
    return is_leaf(s) ? g.leaf_x : height_x(g, layout, layout.height[position]);
}

namespace {

// Where the arm of a join towards a child ends. On rows too thin for separate lines a
// leaf's arm is left out, so that the stubs do not fill the leaves' column with grey.
double arm_end(const PlotGeometry& g, const TreeLayout& layout, const ResultSequence& child, int64_t position,
               double join) {
    if (is_leaf(child) && g.row_height < MIN_STUB_ROW_HEIGHT) return join;
    return join_x(g, layout, child, position);
}

}  // namespace

void draw_dendrogram(std::string& svg, const ResultModel& document, const TreeLayout& layout,
                     const PlotGeometry& g, const std::vector<int64_t>& profile_positions) {
    const auto& sequences = document.sequences;
    // Thin rows get thin lines, or the brackets of neighbouring rows merge into one block.
    const double line_width = std::clamp(g.row_height / 2, 0.3, 1.0);
    svg += "<g class=\"dendrogram\" data-leaf-x=\"" + num(g.leaf_x) + "\" fill=\"none\" stroke=\"#333\" stroke-width=\"" + num(line_width) + "\">\n";
    const ThinSubtrees thin = thin_subtrees(document, g.row_height);
    for (size_t p = 0; p < sequences.size(); ++p) {
        const ResultSequence& s = sequences[p];
        if (is_leaf(s) || thin.drawing[p] == JoinDrawing::inside) continue;
        const double x = join_x(g, layout, s, static_cast<int64_t>(p));
        // Below a cut a join takes the colour of its flat cluster.
        const int64_t cluster = layout.flat_cluster.empty() ? 0 : layout.flat_cluster[p];
        const std::string colour = cluster > 0 ? "\" data-cluster=\"" + std::to_string(cluster) +
                                                     "\" stroke=\"" + cluster_colour(cluster)
                                               : "";
        const std::string head = " data-sequence=\"" + std::to_string(p) + "\" data-order=\"" +
                                 std::to_string(s.order) + colour + "\" data-height=\"" + num(layout.height[p], 6);
        if (thin.drawing[p] == JoinDrawing::stroke) {
            svg += "<path class=\"subtree\"" + head + "\" data-leaves=\"" + std::to_string(thin.leaf_count[p]) +
                   "\" d=\"M" + num(x) + " " + num(row_centre(g, layout.row[p])) + "H" + num(g.leaf_x);
        } else {
            svg += "<path class=\"join\"" + head + "\" d=\"M" + num(arm_end(g, layout, sequences[s.ss1], s.ss1, x)) +
                   " " + num(row_centre(g, layout.row[s.ss1])) + "H" + num(x) + "V" +
                   num(row_centre(g, layout.row[s.ss2])) + "H" + num(arm_end(g, layout, sequences[s.ss2], s.ss2, x));
        }
        svg += "\"><title>" + xml_escape(s.identifier) + "</title></path>\n";
        check_svg_size(svg, g.max_svg_bytes);  // identifiers may be kilobytes long
    }
    svg += "</g>\n";

    if (g.join_labels) {
        svg += "<g class=\"join-labels\" font-size=\"8\" fill=\"#666\">\n";
        for (size_t p = 0; p < sequences.size(); ++p) {
            const ResultSequence& s = sequences[p];
            if (is_leaf(s)) continue;
            // Above the line that leads to the join from its parent, clear of the leaf labels;
            // a join too near the left edge (the root) is labelled on its right.
            const std::string label = shorten_text(s.identifier, MAX_LABEL_CHARACTERS);
            const double x = join_x(g, layout, s, static_cast<int64_t>(p));
            const bool fits_left = x - 5.0 * static_cast<double>(text_characters(label)) >= 2;
            svg += "<text class=\"join-label\" x=\"" + num(fits_left ? x - 2 : x + 2) + "\" y=\"" +
                   num(row_centre(g, layout.row[p]) - 2) + "\" text-anchor=\"" + (fits_left ? "end" : "start") +
                   "\">" + xml_escape(label) + "</text>\n";
        }
        svg += "</g>\n";
    }

    for (size_t k = 0; k < profile_positions.size(); ++k) {
        const int64_t p = profile_positions[k];
        svg += "<circle class=\"profile-mark\" data-order=\"" + std::to_string(sequences[p].order) +
               "\" cx=\"" + num(join_x(g, layout, sequences[p], p)) + "\" cy=\"" +
               num(row_centre(g, layout.row[p])) + "\" r=\"3\" fill=\"" + profile_colour(k) + "\"/>\n";
    }

    draw_axis(svg, layout, g, g.rows_top + layout.leaf_order.size() * g.row_height);
}

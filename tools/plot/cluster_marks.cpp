/*
 * Assigns flat cluster numbers to sequences and appends SVG marks for clusters and mirrored rows.
 * flat_cluster_of_sequences() gives numbers indexed by sequence, while the drawing functions walk
 * rows through the layout's leaf order and look each sequence up. The band reads its numbers from
 * the layout, so they must be filled in before it is drawn. The row marks and their key share
 * triangle(), which keeps their shapes alike.
 */
#include "cluster_marks.h"

#include <algorithm>
#include <utility>

#include "flat_clusters.h"
#include "svg_text.h"

const char* cluster_colour(int64_t number) {
    static const char* const colours[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                          "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};
    constexpr int64_t count = sizeof colours / sizeof colours[0];
    // Numbers 1 and 11 both take the first colour. Adding count keeps the index from going
    // negative: 0 gives -1, then 9, the last colour.
    return colours[((number - 1) % count + count) % count];
}

std::vector<int64_t> flat_cluster_of_sequences(const ResultModel& document, size_t kept_merges) {
    const FlatClusters flat = flat_clusters(document, kept_merges);
    // Joins that neither loop below reaches keep 0.
    std::vector<int64_t> cluster(document.sequences.size(), 0);
    for (size_t i = 0; i < document.leaves.size(); ++i) {
        cluster[static_cast<size_t>(document.leaves[i])] = flat.label[i];
    }
    // The kept merges come first in merge order and their children before them: each
    // takes the cluster of its first child, which lies below the cut too.
    for (size_t i = 0; i < kept_merges && i < document.clusters.size(); ++i) {
        // Going through the merges in order matters: a first child that is itself a join must have
        // its number before it is copied here.
        const int64_t p = document.clusters[i];
        cluster[static_cast<size_t>(p)] = cluster[static_cast<size_t>(document.sequences[static_cast<size_t>(p)].ss1)];
    }
    return cluster;
}

void draw_cluster_band(std::string& svg, const TreeLayout& layout, const PlotGeometry& g, double x) {
    svg += "<g class=\"cluster-band\" shape-rendering=\"crispEdges\">\n";
    const std::vector<int64_t>& order = layout.leaf_order;
    for (size_t begin = 0; begin < order.size();) {
        // The order gives a sequence index for each row, and the cluster numbers are indexed by
        // sequence, not by row.
        const int64_t number = layout.flat_cluster[static_cast<size_t>(order[begin])];
        size_t end = begin + 1;
        while (end < order.size() && layout.flat_cluster[static_cast<size_t>(order[end])] == number) ++end;
        // Rows with clusters 1, 1, 2 and a row height of 10 give two rectangles, 20 and 10 high,
        // the second starting 20 below rows_top.
        svg += "<rect class=\"cluster\" data-cluster=\"" + std::to_string(number) + "\" x=\"" + num(x) + "\" y=\"" +
               num(g.rows_top + static_cast<double>(begin) * g.row_height) + "\" width=\"" + num(CLUSTER_BAND_WIDTH) +
               "\" height=\"" + num(static_cast<double>(end - begin) * g.row_height) + "\" fill=\"" +
               cluster_colour(number) + "\"/>\n";
        begin = end;
    }
    svg += "</g>\n";
}

namespace {

std::string triangle(double x, double centre, double height) {
    // Very thin rows still get a mark one unit high.
    const double half = std::max(height, 1.0) / 2;
    std::string path;
    // For x 10, centre 20 and height 8 the corners are (15, 16), (15, 24) and (10, 20), so the tip
    // points left at x.
    for (const auto& [command, number] : {std::pair{'M', x + MIRRORED_MARK_WIDTH}, std::pair{' ', centre - half},
                                          std::pair{'V', centre + half}, std::pair{'L', x}, std::pair{' ', centre}}) {
        path += command;
        path += num(number);
    }
    return path + "Z";
}

}  // namespace

void draw_mirrored_marks(std::string& svg, const ResultModel& document, const TreeLayout& layout,
                         const PlotGeometry& g, double x) {
    // The cap stops marks from growing with tall rows, and thinner rows shrink them so that
    // neighbours do not overlap until the minimum in triangle() applies.
    const double height = std::min(g.row_height, 8.0);
    svg += "<g class=\"mirrored-marks\" fill=\"#555\">\n";
    for (size_t k = 0; k < layout.leaf_order.size(); ++k) {
        const int64_t p = layout.leaf_order[k];
        if (document.sequences[static_cast<size_t>(p)].mirrored == 0) continue;
        svg += "<path class=\"mirrored-mark\" data-sequence=\"" + std::to_string(p) + "\" d=\"" +
               triangle(x, row_centre(g, static_cast<double>(k) + 0.5), height) + "\"/>\n";
    }
    svg += "</g>\n";
}

bool has_mirrored_leaves(const ResultModel& document) {
    return std::any_of(document.leaves.begin(), document.leaves.end(), [&](int64_t p) {
        return document.sequences[static_cast<size_t>(p)].mirrored != 0;
    });
}

// The triangle has the greatest height a row mark can reach. With x at 10 it ends at 15 and the
// text starts at 19.
void draw_mirrored_key(std::string& svg, double x, double y) {
    svg += "<g class=\"mirrored-key\" font-size=\"10\" fill=\"#555\"><path d=\"" + triangle(x, y, 8) +
           "\"/><text x=\"" + num(x + MIRRORED_MARK_WIDTH + 4) + "\" y=\"" + num(y) +
           "\" dy=\"0.35em\">mirrored: the row is drawn reversed</text></g>\n";
}

/*
 * Builds the picture in two stages: everything is measured first, then the SVG text is appended
 * piece by piece to one string. The tree layout gives the row order, the row height decides the
 * labels, and the labels decide where the heatmaps start. The panels follow from left to right,
 * and their extent sets the size written in the svg element. A cheap lower estimate of the output
 * comes before the panels are framed, and the real size is checked again while drawing.
 */
#include "plot_svg.h"

#include <algorithm>
#include <cmath>

#include "cluster_marks.h"
#include "dendrogram_svg.h"
#include "heatmap_svg.h"
#include "placement.h"
#include "profile_svg.h"
#include "row_labels.h"
#include "svg_text.h"
#include "tree_layout.h"

namespace {

// A height from the settings wins. Otherwise the target height is divided among the rows and
// clamped: with the 720 and 16 pixels of the usage text, 10 rows get 16, 100 rows get 7, and 1000
// rows get 1, so a long list grows past the target.
int row_height_of(const TreeLayout& layout, const PlotSettings& settings) {
    const size_t rows = layout.leaf_order.size();
    // Keeps a document without leaves from dividing by zero below.
    if (rows == 0) return 0;
    const size_t fitting = static_cast<size_t>(ROWS_TARGET_HEIGHT) / rows;
    const int automatic = static_cast<int>(std::clamp<size_t>(fitting, 1, MAX_AUTOMATIC_ROW_HEIGHT));
    return settings.row_height > 0 ? settings.row_height : automatic;
}

// Needs labels chosen for the same layout and settings, since their width becomes part of the
// geometry that all drawing calls share.
PlotGeometry measure(const TreeLayout& layout, const RowLabels& labels, const PlotSettings& settings) {
    PlotGeometry g;
    g.rows_top = MARGIN + TITLE_HEIGHT + PANEL_TITLE_HEIGHT;
    g.row_height = row_height_of(layout, settings);
    g.leaf_x = MARGIN + DENDROGRAM_WIDTH;
    g.join_labels = g.row_height >= MIN_LABEL_ROW_HEIGHT && layout.leaf_order.size() <= MAX_JOIN_LABELS;
    g.label_width = row_labels_width(labels);
    g.max_svg_bytes = settings.max_svg_bytes;
    g.frame_labels = settings.frame_labels;
    return g;
}

// Counted over the leaves' tracks once, not per heatmap: `tracks` is every track index
// or just one.
double least_svg_bytes(const ResultModel& document, const TreeLayout& layout, const std::vector<size_t>& tracks) {
    // Counting in double keeps the products below from wrapping round as size_t arithmetic could.
    double rows = 0;
    for (const int64_t p : layout.leaf_order) {
        const ResultSequence& s = document.sequences[p];
        // A single entry may be any track index, so it is looked up directly. Otherwise each
        // leaf's own tracks are walked, which costs one step per track present rather than leaves
        // times tracks.
        if (tracks.size() == 1) {
            rows += has_values(s, tracks[0]) ? 1 : 0;
        } else {
            for (size_t t = 0; t < s.tracks.size(); ++t) rows += has_values(s, t) ? 1 : 0;
        }
    }
    return rows * LEAST_ROW_BYTES + static_cast<double>(tracks.size()) * LEAST_HEATMAP_BYTES;
}

std::string title(const ResultModel& document, const TreeLayout& layout) {
    // What is not a leaf is a cluster: 5 sequences with 3 leaves read "3 sequences, 2 clusters".
    const size_t clusters = document.sequences.size() - layout.leaf_order.size();
    return std::to_string(layout.leaf_order.size()) + " sequences, " + std::to_string(clusters) +
           " clusters, score style " + std::to_string(document.scoreStyle) +
           (document.usemirroring != 0 ? ", mirroring on" : "");
}

}  // namespace

std::string plot_svg(const ResultModel& document, const PlotSettings& settings) {
    const std::vector<int64_t>& profile_positions = settings.profile_positions;
    TreeLayout layout = layout_tree(document);
    // Must come before anything is drawn, as the drawing calls receive the clusters through the
    // layout.
    if (settings.has_cut) layout.flat_cluster = flat_cluster_of_sequences(document, settings.kept_merges);
    const RowLabels labels = choose_row_labels(document, layout, row_height_of(layout, settings));
    const PlotGeometry g = measure(layout, labels, settings);
    // Every heatmap and each of its rows take some bytes: a picture that cannot fit ends
    // here, before any drawing.
    if (least_svg_bytes(document, layout, settings.tracks) > static_cast<double>(settings.max_svg_bytes)) {
        picture_too_large(settings.max_svg_bytes);
    }

    // The panels first: the picture's size, written at its head, depends on them. They
    // start on whole pixels, as their cells do.
    std::vector<PanelFrame> panels;
    // Runs parallel to `panels`: entry k is the value range of panel k, also after the shared
    // scale replaces them all.
    std::vector<TrackRange> ranges;
    const double band_x = g.leaf_x + g.label_width + 2;
    // Leaves room for the cluster band only when there is a cut, then rounds up to a whole pixel.
    double x = std::ceil(g.leaf_x + g.label_width + 10 + (settings.has_cut ? CLUSTER_BAND_WIDTH + 2 : 0));
    for (const size_t track : settings.tracks) {
        panels.push_back(frame_panel(document, layout, track, profile_positions, x, settings.panel_width));
        ranges.push_back(leaf_value_range(document, layout, track));
        // The panel's title may reach past its cells (an estimate: no font metrics here).
        x += std::ceil(std::max(panels.back().width, 6.8 * static_cast<double>(text_characters(panels.back().title)))) +
             PANEL_GAP;
    }
    // The right edge of the last panel's cells, not of its title, so that the mirrored marks sit
    // right beside the rows.
    const double panels_end = panels.empty() ? x : panels.back().x + panels.back().width;
    if (settings.shared_scale) ranges.assign(ranges.size(), shared_range(ranges));
    const double rows_bottom = g.rows_top + layout.leaf_order.size() * g.row_height;
    const double profiles_top = rows_bottom + HEATMAP_FOOTER_HEIGHT + 10;
    double bottom = rows_bottom + HEATMAP_FOOTER_HEIGHT;
    if (!profile_positions.empty()) {
        // The area must hold both the plots and the key, whose lines are 13 pixels apart in
        // draw_profile_key. With 20 clusters the key asks for 13 * 20 + 8 = 268 pixels.
        bottom = std::max(profiles_top + PROFILE_HEIGHT, profiles_top + 13.0 * profile_positions.size() + 8);
    }
    // The loop added a gap after the last panel too, which is taken off again here. The minimum of
    // 420 applies to narrow pictures.
    const double width = std::max(x - PANEL_GAP + MARGIN + 24, 420.0);
    const double height = bottom + MARGIN;

    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"aligncluster-plot\" width=\"" + num(width, 0) +
           "\" height=\"" + num(height, 0) + "\" viewBox=\"0 0 " + num(width, 0) + " " + num(height, 0) +
           "\" font-family=\"sans-serif\" data-sequences=\"" + std::to_string(document.sequences.size()) +
           "\" data-leaves=\"" + std::to_string(layout.leaf_order.size()) + "\">\n";
    // SVG paints in document order, so the background has to be the first shape or it would cover
    // the others.
    svg += "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    svg += "<text class=\"title\" x=\"" + num(MARGIN) + "\" y=\"" + num(MARGIN + 14) +
           "\" font-size=\"14\" fill=\"#111\">" + xml_escape(title(document, layout)) + "</text>\n";
    draw_dendrogram(svg, document, layout, g, profile_positions);
    draw_row_labels(svg, labels, g.rows_top, g.row_height, g.leaf_x + 4);
    if (settings.has_cut) draw_cluster_band(svg, layout, g, band_x);
    if (has_mirrored_leaves(document)) {
        draw_mirrored_marks(svg, document, layout, g, panels_end + 4);
        draw_mirrored_key(svg, MARGIN, g.rows_top - 10);
    }
    // Checked before the panels and again after each one, so an oversized picture stops without
    // drawing the remaining tracks.
    check_svg_size(svg, g.max_svg_bytes);
    for (size_t k = 0; k < panels.size(); ++k) {
        const PanelFrame& panel = panels[k];
        draw_heatmap(svg, document, layout, g, panel, ranges[k]);
        if (!profile_positions.empty()) draw_profiles(svg, document, panel, profile_positions, profiles_top);
        check_svg_size(svg, g.max_svg_bytes);
    }
    // One key serves all panels, since a cluster has the same colour in each.
    if (!profile_positions.empty()) draw_profile_key(svg, document, profile_positions, MARGIN, profiles_top);
    svg += "</svg>\n";
    check_svg_size(svg, g.max_svg_bytes);
    return svg;
}

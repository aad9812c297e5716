#include "heatmap_svg.h"

#include <algorithm>
#include <cmath>

#include "cell_means.h"
#include "colour_scale.h"
#include "placement.h"
#include "plot_limits.h"
#include "svg_text.h"

namespace {

std::string panel_title(const ResultDocument& document, const TreeLayout& layout, size_t track) {
    std::string title = "track " + std::to_string(track);
    for (const int p : layout.leaf_order) {
        const auto& tracks = document.sequences[p].tracks;
        if (track < tracks.size() && !tracks[track].name.empty()) {
            return title + ": " + shorten_text(tracks[track].name, MAX_LABEL_CHARACTERS);
        }
    }
    return title;
}

ColourScale leaf_value_range(const ResultDocument& document, const TreeLayout& layout, size_t track,
                             bool& any_not_finite) {
    ColourScale scale;
    bool any = false;
    any_not_finite = false;
    for (const int p : layout.leaf_order) {
        const auto& tracks = document.sequences[p].tracks;
        if (track >= tracks.size()) continue;
        for (const float v : tracks[track].values) {
            if (!std::isfinite(v)) {
                any_not_finite = true;
                continue;
            }
            scale.low = any ? std::min(scale.low, static_cast<double>(v)) : v;
            scale.high = any ? std::max(scale.high, static_cast<double>(v)) : v;
            any = true;
        }
    }
    return scale;
}

// Colour of each drawn cell of one row, empty where the track does not reach.
std::vector<const std::string*> row_cells(const PlotSequence& s, const PanelFrame& panel,
                                          const ColourScale& scale) {
    static const std::string not_a_number = NOT_A_NUMBER_COLOUR;
    const std::vector<CellValues> cells = cell_values(s, panel);
    std::vector<const std::string*> colours(cells.size(), nullptr);
    for (size_t k = 0; k < cells.size(); ++k) {
        if (!cells[k].covered) continue;
        colours[k] = cells[k].finite > 0 ? &step_colour(colour_step(scale, cells[k].sum / cells[k].finite))
                                         : &not_a_number;
    }
    return colours;
}

void draw_row(std::string& svg, const PlotSequence& s, int position, const PanelFrame& panel,
              const ColourScale& scale, double y, double height) {
    svg += "<g class=\"row\" data-sequence=\"" + std::to_string(position) + "\" data-shift=\"" +
           std::to_string(s.alignmentshift) + "\" data-mirrored=\"" + std::to_string(s.mirrored) +
           "\" transform=\"translate(0," + num(y) + ")\">";
    const std::vector<const std::string*> colours = row_cells(s, panel, scale);
    const double cell_width = panel.cell_width * panel.columns_per_cell;
    const std::string h = num(height);
    // Neighbouring cells of one colour become one rectangle.
    for (size_t begin = 0; begin < colours.size();) {
        size_t end = begin + 1;
        while (end < colours.size() && colours[end] == colours[begin]) ++end;
        if (colours[begin] != nullptr) {
            svg += "<rect x=\"" + num(begin * cell_width) + "\" width=\"" + num((end - begin) * cell_width) +
                   "\" height=\"" + h + "\" fill=\"" + *colours[begin] + "\"/>";
        }
        begin = end;
    }
    svg += "</g>\n";
}

void draw_footer(std::string& svg, const PanelFrame& panel, const ColourScale& scale, bool any_not_finite,
                 double y) {
    svg += "<g class=\"frame-axis\" font-size=\"9\" fill=\"#444\">";
    svg += "<text x=\"0\" y=\"" + num(y + 10) + "\">" + std::to_string(panel.start) + "</text>";
    if (panel.width >= 200) {
        svg += "<text x=\"" + num(panel.width / 2) + "\" y=\"" + num(y + 10) +
               "\" text-anchor=\"middle\">position in the root's frame</text>";
    }
    svg += "<text x=\"" + num(panel.width) + "\" y=\"" + num(y + 10) + "\" text-anchor=\"end\">" +
           std::to_string(panel.end - 1) + "</text></g>\n";

    const std::string id = "ramp-" + std::to_string(panel.track);
    const double bar_y = y + 16;
    svg += "<g class=\"legend\" data-low=\"" + num(scale.low, 6) + "\" data-high=\"" + num(scale.high, 6) +
           "\" font-size=\"9\" fill=\"#444\"><defs><linearGradient id=\"" + id + "\">";
    for (int k = 0; k <= 8; ++k) {
        svg += "<stop offset=\"" + num(k / 8.0, 3) + "\" stop-color=\"" + ramp_colour(k / 8.0) + "\"/>";
    }
    svg += "</linearGradient></defs><rect x=\"0\" y=\"" + num(bar_y) + "\" width=\"" + num(panel.width) +
           "\" height=\"8\" fill=\"url(#" + id + ")\"/>";
    const double middle = (scale.low + scale.high) / 2;
    const double positions[] = {0, panel.width / 2, panel.width};
    const double values[] = {scale.low, middle, scale.high};
    const char* anchors[] = {"start", "middle", "end"};
    for (int k = 0; k < 3; ++k) {
        svg += "<text x=\"" + num(positions[k]) + "\" y=\"" + num(bar_y + 19) + "\" text-anchor=\"" + anchors[k] +
               "\">" + num(values[k], 3) + "</text>";
    }
    if (any_not_finite) {
        svg += "<rect class=\"not-a-number\" x=\"" + num(panel.width + 4) + "\" y=\"" + num(bar_y) +
               "\" width=\"8\" height=\"8\" fill=\"" + NOT_A_NUMBER_COLOUR + "\"/><text x=\"" +
               num(panel.width + 4) + "\" y=\"" + num(bar_y + 19) + "\">null</text>";
    }
    svg += "</g>\n";
}

}  // namespace

PanelFrame frame_panel(const ResultDocument& document, const TreeLayout& layout, size_t track,
                       const std::vector<int>& profile_positions, double x) {
    PanelFrame panel;
    panel.track = track;
    panel.title = panel_title(document, layout, track);
    panel.x = x;
    bool any = false;
    auto widen = [&](const PlotSequence& s) {
        if (track >= s.tracks.size() || s.tracks[track].values.empty()) return;
        panel.start = any ? std::min(panel.start, int64_t{s.alignmentshift}) : s.alignmentshift;
        panel.end = any ? std::max(panel.end, placed_end(s, track)) : placed_end(s, track);
        any = true;
    };
    for (const int p : layout.leaf_order) widen(document.sequences[p]);
    for (const int p : profile_positions) widen(document.sequences[p]);
    const int64_t columns = panel.end - panel.start;
    panel.cell_width = std::min(MAX_CELL_WIDTH, PANEL_TARGET_WIDTH / static_cast<double>(columns));
    // Below a pixel per column, neighbouring columns share a cell of at least a pixel.
    panel.columns_per_cell = panel.cell_width < 1 ? static_cast<int64_t>(std::ceil(1 / panel.cell_width)) : 1;
    panel.width = static_cast<double>(panel_cells(panel) * panel.columns_per_cell) * panel.cell_width;
    return panel;
}

void draw_heatmap(std::string& svg, const ResultDocument& document, const TreeLayout& layout,
                  const PlotGeometry& g, const PanelFrame& panel) {
    bool any_not_finite = false;
    const ColourScale scale = leaf_value_range(document, layout, panel.track, any_not_finite);
    svg += "<g class=\"heatmap\" data-track=\"" + std::to_string(panel.track) + "\" data-frame-start=\"" +
           std::to_string(panel.start) + "\" data-frame-end=\"" + std::to_string(panel.end) +
           "\" data-cell-width=\"" + num(panel.cell_width, 6) + "\" data-columns-per-cell=\"" +
           std::to_string(panel.columns_per_cell) + "\" transform=\"translate(" + num(panel.x) + ",0)\">\n";
    svg += "<text class=\"panel-title\" x=\"0\" y=\"" + num(g.rows_top - 6) + "\" font-size=\"11\" fill=\"#111\">" +
           xml_escape(panel.title) + "</text>\n";
    svg += "<g class=\"rows\" shape-rendering=\"crispEdges\">\n";
    for (size_t k = 0; k < layout.leaf_order.size(); ++k) {
        const int p = layout.leaf_order[k];
        draw_row(svg, document.sequences[p], p, panel, scale, g.rows_top + k * g.row_height, g.row_height);
        check_svg_size(svg, g.max_svg_bytes);
    }
    svg += "</g>\n";
    draw_footer(svg, panel, scale, any_not_finite, g.rows_top + layout.leaf_order.size() * g.row_height);
    svg += "</g>\n";
}

/*
 * Appends the SVG text of one heatmap panel to a string that the caller owns. frame_panel first
 * settles which columns the panel covers and how wide a cell is, and leaf_value_range or
 * shared_range gives the colour scale; draw_heatmap needs both results. For each leaf row, the
 * values are averaged into cells, turned into colour steps and written as rectangles, one per run
 * of equal colour. The position axis and the legend follow below the last row, in the same panel
 * coordinates.
 */
#include "heatmap_svg.h"

#include <algorithm>
#include <cmath>

#include "axis_ticks.h"
#include "cell_means.h"
#include "placement.h"
#include "plot_limits.h"
#include "svg_text.h"

namespace {

// Takes the name from the first leaf, in drawing order, whose track at this index has a non-empty
// one. If no leaf names the track, the title is just the number, as in "track 2".
std::string panel_title(const ResultModel& document, const TreeLayout& layout, size_t track) {
    std::string title = "track " + std::to_string(track);
    for (const int64_t p : layout.leaf_order) {
        const auto& tracks = document.sequences[p].tracks;
        if (track < tracks.size() && !tracks[track].name.empty()) {
            return title + ": " + shorten_text(tracks[track].name, MAX_LABEL_CHARACTERS);
        }
    }
    return title;
}

// Colour of each drawn cell of one row, empty where the track does not reach.
std::vector<const std::string*> row_cells(const ResultSequence& s, const PanelFrame& panel,
                                          const ColourScale& scale) {
    // Static because the result holds pointers to this string after the function has returned.
    static const std::string not_a_number = NOT_A_NUMBER_COLOUR;
    const std::vector<CellValues> cells = cell_values(s, panel);
    std::vector<const std::string*> colours(cells.size(), nullptr);
    for (size_t k = 0; k < cells.size(); ++k) {
        if (!cells[k].covered) continue;
        // The colour shows the mean of the finite values alone: a sum of 6 over 3 finite values is
        // drawn as 2. A covered cell without finite values gets the grey instead, which also keeps
        // the division away from zero.
        colours[k] = cells[k].finite > 0 ? &step_colour(colour_step(scale, cells[k].sum / cells[k].finite))
                                         : &not_a_number;
    }
    return colours;
}

// The row's y sits once in the group's transform, so the rectangles inside carry only x, width and
// height. That keeps the text short for wide rows.
void draw_row(std::string& svg, const ResultSequence& s, int64_t position, const PanelFrame& panel,
              const ColourScale& scale, double y, double height) {
    svg += "<g class=\"row\" data-sequence=\"" + std::to_string(position) + "\" data-shift=\"" +
           std::to_string(s.alignmentshift) + "\" data-mirrored=\"" + std::to_string(s.mirrored) +
           "\" transform=\"translate(0," + num(y) + ")\">";
    const std::vector<const std::string*> colours = row_cells(s, panel, scale);
    const int64_t cell_width = panel.cell_pixels;
    const std::string h = num(height);
    // Neighbouring cells of one colour become one rectangle.
    for (size_t begin = 0; begin < colours.size();) {
        // Runs are found by comparing addresses, not texts, so cells merge when step_colour hands
        // back the same string for them. With cells of 3 pixels, the colours A A null B give a
        // rectangle at 0 of width 6 and one at 9 of width 3.
        size_t end = begin + 1;
        while (end < colours.size() && colours[end] == colours[begin]) ++end;
        // Uncovered cells form runs too, but leave a gap where the background shows.
        if (colours[begin] != nullptr) {
            svg += "<rect x=\"" + std::to_string(begin * cell_width) + "\" width=\"" +
                   std::to_string((end - begin) * cell_width) +
                   "\" height=\"" + h + "\" fill=\"" + *colours[begin] + "\"/>";
        }
        begin = end;
    }
    svg += "</g>\n";
}

// x of a point of the frame (a column, fractional between columns) in the panel.
double frame_x(const PanelFrame& panel, double column) {
    // The added half puts the point at the middle of its column. With start 10 and cell_width 4,
    // column 10 lies at x = 2 and column 12 at x = 10.
    return (column - static_cast<double>(panel.start) + 0.5) * panel.cell_width;
}

// The position axis: ticks at round labels (origin + column * step), then the caption.
void draw_frame_axis(std::string& svg, const PanelFrame& panel, const FrameLabels& labels, double y) {
    // These are the labels of the first and last columns; end is exclusive, hence the - 1 below.
    // With a negative step, first is the larger of the two.
    const double first = labels.origin + static_cast<double>(panel.start) * labels.step;
    const double last = labels.origin + static_cast<double>(panel.end - 1) * labels.step;
    // One tick per TICK_SPACING pixels, but at least two: 480 pixels allow 6, while 100 pixels
    // would allow only 1 and get 2.
    const int max_ticks = std::max(2, static_cast<int>(panel.width / TICK_SPACING));
    const AxisTicks ticks = round_ticks(first, last, max_ticks, std::fabs(labels.step));
    svg += "<g class=\"frame-axis\" font-size=\"9\" fill=\"#444\">";
    for (size_t k = 0; k < ticks.values.size(); ++k) {
        // Inverts label = origin + column * step, so step must not be zero. With origin 100 and
        // step -2, the tick 90 belongs to column 5.
        const double x = frame_x(panel, (ticks.values[k] - labels.origin) / labels.step);
        svg += "<path d=\"M" + num(x) + " " + num(y) + "v3\" stroke=\"#888\"/><text class=\"tick\" x=\"" + num(x) +
               "\" y=\"" + num(y + 12) + "\" text-anchor=\"middle\">" + ticks.label(k) + "</text>";
    }
    svg += "<text class=\"axis-title\" x=\"" + num(panel.width / 2) + "\" y=\"" + num(y + 23) +
           "\" text-anchor=\"middle\">" + xml_escape(shorten_text(labels.title, MAX_LABEL_CHARACTERS)) +
           "</text></g>\n";
}

void draw_legend(std::string& svg, const PanelFrame& panel, const TrackRange& range, double y) {
    const ColourScale& scale = range.scale;
    // Ids are shared by the whole SVG document, so the track number keeps the gradients of
    // different panels apart.
    const std::string id = "ramp-" + std::to_string(panel.track);
    svg += "<g class=\"legend\" data-low=\"" + num(scale.low, 6) + "\" data-high=\"" + num(scale.high, 6) +
           "\" font-size=\"9\" fill=\"#444\"><defs><linearGradient id=\"" + id + "\">";
    // Nine stops at eighths of the ramp; the SVG renderer blends linearly between them, so the
    // legend is smooth where the cells have COLOUR_STEPS discrete colours.
    for (int k = 0; k <= 8; ++k) {
        svg += "<stop offset=\"" + num(k / 8.0, 3) + "\" stop-color=\"" + ramp_colour(k / 8.0) + "\"/>";
    }
    svg += "</linearGradient></defs><rect x=\"0\" y=\"" + num(y) + "\" width=\"" + num(panel.width) +
           "\" height=\"8\" fill=\"url(#" + id + ")\"/>";
    const int max_ticks = std::max(2, static_cast<int>(panel.width / TICK_SPACING));
    const AxisTicks ticks = round_ticks(scale.low, scale.high, max_ticks);
    const double span = scale.high - scale.low;
    for (size_t k = 0; k < ticks.values.size(); ++k) {
        // When all finite values are equal the span is 0, and the tick goes to the middle,
        // matching colour_step, which uses the middle step for such a scale. Otherwise, a tick of
        // 3 on a scale of 2 .. 6 lies a quarter of the way along.
        const double fraction = span > 0 ? (ticks.values[k] - scale.low) / span : 0.5;
        const double x = fraction * panel.width;
        svg += "<path d=\"M" + num(x) + " " + num(y + 8) + "v3\" stroke=\"#888\"/><text class=\"tick\" x=\"" + num(x) +
               "\" y=\"" + num(y + 20) + "\" text-anchor=\"middle\">" + ticks.label(k) + "</text>";
    }
    // The grey swatch stands to the right of the ramp and appears only if the range met a value
    // that is not finite.
    if (range.any_not_finite) {
        svg += "<rect class=\"not-a-number\" x=\"" + num(panel.width + 4) + "\" y=\"" + num(y) +
               "\" width=\"8\" height=\"8\" fill=\"" + NOT_A_NUMBER_COLOUR + "\"/><text x=\"" +
               num(panel.width + 4) + "\" y=\"" + num(y + 20) + "\">null</text>";
    }
    svg += "</g>\n";
}

}  // namespace

// Only the leaves count, not the clusters above them, and leaves without this track are passed
// over. Infinities and NaN set a flag and never reach the scale.
TrackRange leaf_value_range(const ResultModel& document, const TreeLayout& layout, size_t track) {
    TrackRange range;
    for (const int64_t p : layout.leaf_order) {
        const auto& tracks = document.sequences[p].tracks;
        if (track >= tracks.size()) continue;
        for (const float v : tracks[track].values) {
            if (!std::isfinite(v)) {
                range.any_not_finite = true;
                continue;
            }
            // The first finite value replaces the default 0 .. 1 instead of being merged with it,
            // so the values 5 and 7 give 5 .. 7 and not 0 .. 7. any_finite may therefore be set
            // only after both ends are updated.
            range.scale.low = range.any_finite ? std::min(range.scale.low, static_cast<double>(v)) : v;
            range.scale.high = range.any_finite ? std::max(range.scale.high, static_cast<double>(v)) : v;
            range.any_finite = true;
        }
    }
    return range;
}

// A range without finite values still passes on its flag for values that are not finite, but its
// default 0 .. 1 must not widen the shared scale.
TrackRange shared_range(const std::vector<TrackRange>& ranges) {
    TrackRange shared;
    for (const TrackRange& range : ranges) {
        shared.any_not_finite = shared.any_not_finite || range.any_not_finite;
        if (!range.any_finite) continue;
        shared.scale.low = shared.any_finite ? std::min(shared.scale.low, range.scale.low) : range.scale.low;
        shared.scale.high = shared.any_finite ? std::max(shared.scale.high, range.scale.high) : range.scale.high;
        shared.any_finite = true;
    }
    return shared;
}

// If no sequence has values in this track, the frame stays at its default of one column, 0 .. 1,
// so the division by columns below is still defined. target_width must be positive.
PanelFrame frame_panel(const ResultModel& document, const TreeLayout& layout, size_t track,
                       const std::vector<int64_t>& profile_positions, double x, int target_width) {
    PanelFrame panel;
    panel.track = track;
    panel.title = panel_title(document, layout, track);
    panel.x = x;
    bool any = false;
    // Grows start .. end to the union of the spans seen. The first span overwrites the defaults,
    // or column 0 would be drawn even when all tracks start far from it.
    auto widen = [&](const ResultSequence& s) {
        if (track >= s.tracks.size() || s.tracks[track].values.empty()) return;
        panel.start = any ? std::min(panel.start, int64_t{s.alignmentshift}) : s.alignmentshift;
        panel.end = any ? std::max(panel.end, track_end(s, track)) : track_end(s, track);
        any = true;
    };
    for (const int64_t p : layout.leaf_order) widen(document.sequences[p]);
    // A chosen cluster's track may reach past those of the leaves, and its profile needs the
    // columns too.
    for (const int64_t p : profile_positions) widen(document.sequences[p]);
    // Cells are whole pixels; past a pixel per column, neighbouring columns share a cell.
    const int64_t columns = panel.end - panel.start;
    if (columns <= target_width) {
        // For a target of 480 pixels, 100 columns get cells of 4 pixels and a panel of 400, while
        // 10 columns are held to MAX_CELL_WIDTH and fill only 240.
        panel.cell_pixels = static_cast<int>(std::min<int64_t>(MAX_CELL_WIDTH, target_width / columns));
    } else {
        // Rounded up, so that the cells never exceed the target: 1000 columns at 480 pixels share
        // cells by threes, giving 334 cells of one pixel.
        panel.columns_per_cell = (columns + target_width - 1) / target_width;
    }
    panel.cell_width = panel.cell_pixels / static_cast<double>(panel.columns_per_cell);
    // Counts whole cells, including a last one that is only partly filled, so the width can
    // slightly exceed columns * cell_width.
    panel.width = static_cast<double>(panel_cells(panel) * panel.cell_pixels);
    return panel;
}

void draw_heatmap(std::string& svg, const ResultModel& document, const TreeLayout& layout,
                  const PlotGeometry& g, const PanelFrame& panel, const TrackRange& range) {
    svg += "<g class=\"heatmap\" data-track=\"" + std::to_string(panel.track) + "\" data-frame-start=\"" +
           std::to_string(panel.start) + "\" data-frame-end=\"" + std::to_string(panel.end) +
           "\" data-cell-width=\"" + num(panel.cell_width, 6) + "\" data-cell-pixels=\"" +
           std::to_string(panel.cell_pixels) + "\" data-columns-per-cell=\"" +
           std::to_string(panel.columns_per_cell) + "\" transform=\"translate(" + num(panel.x) + ",0)\">\n";
    svg += "<text class=\"panel-title\" x=\"0\" y=\"" + num(g.rows_top - 6) + "\" font-size=\"11\" fill=\"#111\">" +
           xml_escape(panel.title) + "</text>\n";
    svg += "<g class=\"rows\" shape-rendering=\"crispEdges\">\n";
    for (size_t k = 0; k < layout.leaf_order.size(); ++k) {
        // A row without values is left out: the picture grows with the values drawn,
        // not with leaves times track indices.
        const int64_t p = layout.leaf_order[k];
        // k still advances for a row left out, so the rows below keep their places beside the
        // dendrogram's leaves.
        if (!has_values(document.sequences[p], panel.track)) continue;
        draw_row(svg, document.sequences[p], p, panel, range.scale, g.rows_top + k * g.row_height, g.row_height);
        // Checked after each row, so that an oversized picture stops early and not after the whole
        // string has been built.
        check_svg_size(svg, g.max_svg_bytes);
    }
    svg += "</g>\n";
    const double rows_bottom = g.rows_top + layout.leaf_order.size() * g.row_height;
    draw_frame_axis(svg, panel, g.frame_labels, rows_bottom);
    // The offset clears the axis caption, whose baseline is at 23; the legend's own labels end at
    // 48, within HEATMAP_FOOTER_HEIGHT.
    draw_legend(svg, panel, range, rows_bottom + 28);
    svg += "</g>\n";
}

/*
 * Appends line plots of chosen clusters, and a key for them, to an SVG string. For one panel,
 * draw_profiles first finds a value range common to all chosen clusters, then draws the frame, the
 * axis and one path per cluster on that scale. Colours go by a cluster's index in `positions`, so
 * draw_profile_key must get the same list in the same order for its colours to match.
 */
#include "profile_svg.h"

#include <algorithm>
#include <cmath>

#include "axis_ticks.h"
#include "cell_means.h"
#include "profile_palette.h"
#include "svg_text.h"

namespace {

// Finds the lowest and highest finite value of the track over all chosen clusters. Without any
// finite value the range stays 0 to 1.
void value_range(const ResultModel& document, const std::vector<int64_t>& positions, size_t track, double& low,
                 double& high) {
    bool any = false;
    low = 0;
    high = 1;
    for (const int64_t p : positions) {
        const auto& tracks = document.sequences[p].tracks;
        if (track >= tracks.size()) continue;
        for (const float v : tracks[track].values) {
            if (!std::isfinite(v)) continue;
            // The first finite value replaces the default instead of being compared with it;
            // otherwise values from 5 to 9 would give a range starting at 0.
            low = any ? std::min(low, static_cast<double>(v)) : v;
            high = any ? std::max(high, static_cast<double>(v)) : v;
            any = true;
        }
    }
    // Equal values leave no span for value_y to divide by, so the range is widened: a constant 5
    // is drawn on 4 to 6.
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
}

}  // namespace

void draw_profiles(std::string& svg, const ResultModel& document, const PanelFrame& panel,
                   const std::vector<int64_t>& positions, double y) {
    double low = 0, high = 1;
    value_range(document, positions, panel.track, low, high);
    const double plot_height = PROFILE_HEIGHT - 20;
    // SVG's y grows downwards, so `high` maps to the top edge y and `low` to y + plot_height.
    auto value_y = [&](double v) { return y + plot_height * (high - v) / (high - low); };
    // The group is shifted in x only: x coordinates inside it count from the panel's left edge, y
    // coordinates from the top of the picture.
    svg += "<g class=\"profiles\" data-track=\"" + std::to_string(panel.track) + "\" transform=\"translate(" +
           num(panel.x) + ",0)\">\n";
    svg += "<rect x=\"0\" y=\"" + num(y) + "\" width=\"" + num(panel.width) + "\" height=\"" + num(plot_height) +
           "\" fill=\"none\" stroke=\"#bbb\"/>\n";
    svg += "<g class=\"value-axis\" font-size=\"9\" fill=\"#444\">";
    const AxisTicks ticks = round_ticks(low, high, 4);
    for (size_t k = 0; k < ticks.values.size(); ++k) {
        const double tick_y = value_y(ticks.values[k]);
        svg += "<path d=\"M-3 " + num(tick_y) + "h3\" stroke=\"#888\"/><text class=\"tick\" x=\"-5\" y=\"" +
               num(tick_y) + "\" dy=\"0.35em\" text-anchor=\"end\">" + ticks.label(k) + "</text>";
    }
    svg += "</g>\n";
    for (size_t k = 0; k < positions.size(); ++k) {
        const ResultSequence& s = document.sequences[positions[k]];
        // A cluster without this track gets no line, but k still advances, so the others keep
        // their colours.
        if (panel.track >= s.tracks.size()) continue;
        // A cell without a finite value breaks the line; a cell of several columns shows
        // their mean, as in the heatmap.
        const std::vector<CellValues> cells = cell_values(s, panel);
        const double cell_width = panel.cell_width * static_cast<double>(panel.columns_per_cell);
        std::string d;
        bool pen_down = false;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].finite == 0) {
                pen_down = false;
                continue;
            }
            // "M" starts a new piece of the line after a gap. Finite cells 0, 1, 3 and 4 give M L
            // M L, with nothing drawn across cell 2.
            d += pen_down ? "L" : "M";
            // The point lies in the middle of its cell: with cells 6 pixels wide, cell 2 is drawn
            // at 2.5 * 6 = 15. The count is above zero here, as empty cells were skipped.
            d += num((static_cast<double>(c) + 0.5) * cell_width) + " " + num(value_y(cells[c].sum / cells[c].finite));
            pen_down = true;
        }
        svg += "<path class=\"profile\" data-order=\"" + std::to_string(s.order) + "\" d=\"" + d +
               "\" fill=\"none\" stroke=\"" + profile_colour(k) + "\" stroke-width=\"1.5\"><title>" +
               xml_escape(s.identifier) + "</title></path>\n";
    }
    svg += "</g>\n";
}

void draw_profile_key(std::string& svg, const ResultModel& document, const std::vector<int64_t>& positions,
                      double x, double y) {
    svg += "<g class=\"profile-key\" font-size=\"10\">\n";
    for (size_t k = 0; k < positions.size(); ++k) {
        // The step of 13 is also used by plot_svg when it reserves height for the key, so the two
        // must change together.
        const double line_y = y + 4 + k * 13;
        svg += "<path d=\"M" + num(x) + " " + num(line_y) + "h14\" stroke=\"" + profile_colour(k) +
               "\" stroke-width=\"2\"/><text x=\"" + num(x + 18) + "\" y=\"" + num(line_y) + "\" dy=\"0.35em\">" +
               xml_escape(shorten_text(document.sequences[positions[k]].identifier, MAX_LABEL_CHARACTERS)) +
               "</text>\n";
    }
    svg += "</g>\n";
}

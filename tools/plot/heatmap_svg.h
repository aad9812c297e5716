// The heatmap of one track index: one row per leaf in tree order, each drawn at its
// alignmentshift in the root's frame and reversed where it is mirrored, with the
// colour legend and the frame's extent below it.
#pragma once

#include <string>
#include <vector>

#include "colour_scale.h"
#include "plot_geometry.h"
#include "result_model.h"
#include "tree_layout.h"

// The values that the leaves hold in one track index: the colour scale spans the finite
// ones (0 .. 1 when there are none).
struct TrackRange {
    ColourScale scale;
    bool any_finite = false;
    bool any_not_finite = false;
};
TrackRange leaf_value_range(const ResultModel& document, const TreeLayout& layout, size_t track);

// One range over several track indices, for heatmaps that share a colour scale.
TrackRange shared_range(const std::vector<TrackRange>& ranges);

// The columns that the leaves' tracks (and the chosen clusters' tracks) cover, and how
// wide a column is drawn for a heatmap of about `target_width` pixels.
PanelFrame frame_panel(const ResultModel& document, const TreeLayout& layout, size_t track,
                       const std::vector<int64_t>& profile_positions, double x, int target_width);

void draw_heatmap(std::string& svg, const ResultModel& document, const TreeLayout& layout,
                  const PlotGeometry& g, const PanelFrame& panel, const TrackRange& range);

// Height that the position axis and the legend take below the rows.
constexpr double HEATMAP_FOOTER_HEIGHT = 60;

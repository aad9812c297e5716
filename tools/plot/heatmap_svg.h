// The heatmap of one track index: one row per leaf in tree order, each drawn at its
// alignmentshift in the root's frame and reversed where it is mirrored, with the
// colour legend and the frame's extent below it.
#pragma once

#include <string>
#include <vector>

#include "plot_geometry.h"
#include "result_document.h"
#include "tree_layout.h"

// The columns that the leaves' tracks (and the chosen clusters' tracks) cover, and how
// wide a column is drawn.
PanelFrame frame_panel(const ResultDocument& document, const TreeLayout& layout, size_t track,
                       const std::vector<int>& profile_positions, double x);

void draw_heatmap(std::string& svg, const ResultDocument& document, const TreeLayout& layout,
                  const PlotGeometry& g, const PanelFrame& panel);

// Height that the frame axis and the legend take below the rows.
constexpr double HEATMAP_FOOTER_HEIGHT = 48;

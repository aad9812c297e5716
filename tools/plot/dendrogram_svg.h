// The dendrogram: one bracket per cluster at its join height (one stroke per subtree too
// thin for brackets), leaves at the right end beside their rows.
#pragma once

#include <string>
#include <vector>

#include "plot_geometry.h"
#include "result_model.h"
#include "tree_layout.h"

// x of a sequence's join (its leaf tip for a leaf).
double join_x(const PlotGeometry& g, const TreeLayout& layout, const ResultSequence& s, int64_t position);

// Appends the dendrogram, its score axis below the rows (tick labels are merge scores)
// and marks for the clusters whose profiles are drawn.
void draw_dendrogram(std::string& svg, const ResultModel& document, const TreeLayout& layout,
                     const PlotGeometry& g, const std::vector<int64_t>& profile_positions);

// Line plots of chosen clusters' profiles below a heatmap, in the same columns of the
// root's frame, so that a profile lines up with the rows of its members.
#pragma once

#include <string>
#include <vector>

#include "plot_geometry.h"
#include "result_model.h"

// Draws, from y on, one line per chosen cluster (positions in the document) for the
// panel's track, on a value axis shared by those clusters.
void draw_profiles(std::string& svg, const ResultModel& document, const PanelFrame& panel,
                   const std::vector<int64_t>& positions, double y);

// The key that names the colour of every chosen cluster, drawn from (x, y) on.
void draw_profile_key(std::string& svg, const ResultModel& document, const std::vector<int64_t>& positions,
                      double x, double y);

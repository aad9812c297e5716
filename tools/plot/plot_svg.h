// The whole picture of a result document as one self-contained SVG document.
#pragma once

#include <string>
#include <vector>

#include "result_document.h"

// `tracks`: the track indices to draw, one heatmap each. `profile_positions`: document
// positions of the clusters whose profiles are drawn below the heatmaps.
std::string plot_svg(const ResultDocument& document, const std::vector<size_t>& tracks,
                     const std::vector<int>& profile_positions);

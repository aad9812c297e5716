// The whole picture of a result document as one self-contained SVG document.
#pragma once

#include <string>
#include <vector>

#include "plot_geometry.h"
#include "plot_limits.h"
#include "result_model.h"

struct PlotSettings {
    std::vector<size_t> tracks;          // track indices to draw, one heatmap each
    std::vector<int64_t> profile_positions;  // document positions of the clusters whose profiles are drawn
    int panel_width = DEFAULT_PANEL_WIDTH;  // about, per heatmap
    int row_height = 0;                     // 0: chosen from the number of rows
    FrameLabels frame_labels;
    bool shared_scale = false;  // one colour scale for every heatmap
    // A cut into flat clusters (--clusters or --score): the first `kept_merges` merges
    // stay, coloured by cluster.
    bool has_cut = false;
    size_t kept_merges = 0;
    size_t max_svg_bytes = MAX_SVG_BYTES;
};

// The SVG text; one "Error: ..." line and exit status 1 when it would pass the bound.
std::string plot_svg(const ResultModel& document, const PlotSettings& settings);

// The command line of aligncluster-plot.
#pragma once

#include <string>
#include <vector>

#include "plot_geometry.h"

struct PlotOptions {
    std::string input_path;   // empty or "-": standard input
    std::string output_path;  // empty or "-": standard output
    long track = -1;          // -1: every track index
    std::vector<long> profile_orders;  // merge numbers of the clusters whose profiles are drawn
    int panel_width = DEFAULT_PANEL_WIDTH;
    int row_height = 0;  // 0: chosen from the number of rows
    FrameLabels frame_labels;
    bool shared_scale = false;
    long clusters = 0;       // --clusters K: colour K flat clusters; 0: not given
    bool has_score = false;  // --score S: colour the flat clusters of a score threshold
    double score = 0;
    bool html = false;  // the interactive page instead of the SVG picture
    bool help = false;
    bool version = false;
};

extern const char* const PLOT_USAGE;

// Reads the arguments; on a bad one prints one "Error: ..." line and ends with status 1.
PlotOptions parse_plot_options(int argc, char** argv);

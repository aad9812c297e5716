// The shared measures of one picture: the rows, the dendrogram beside them and the
// panels of the tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr double MARGIN = 16;
constexpr double TITLE_HEIGHT = 28;
constexpr double PANEL_TITLE_HEIGHT = 18;
constexpr double DENDROGRAM_WIDTH = 200;
constexpr double LEAF_STUB = 8;          // joins at height 0 still stand clear of the leaves
constexpr int DEFAULT_PANEL_WIDTH = 480;
constexpr int MAX_CELL_WIDTH = 24;
constexpr double PANEL_GAP = 28;
// Rows and cells are whole pixels: fractional edges leave hairlines between them.
constexpr int ROWS_TARGET_HEIGHT = 720;
constexpr int MAX_AUTOMATIC_ROW_HEIGHT = 16;  // thousands of rows become rows of one pixel
constexpr double MIN_STUB_ROW_HEIGHT = 3;   // below this leaf stubs would merge into a block
constexpr double TICK_SPACING = 70;         // pixels per tick label on the position and colour axes
constexpr size_t MAX_JOIN_LABELS = 16;  // more crowd the brackets
constexpr double PROFILE_HEIGHT = 110;
constexpr size_t MAX_LABEL_CHARACTERS = 40;

// How the columns of the root's frame are labelled: column c reads origin + c * step.
struct FrameLabels {
    double origin = 0;
    double step = 1;
    std::string title = "position in the root's frame";
};

struct PlotGeometry {
    double rows_top = 0;
    double row_height = 0;
    double leaf_x = 0;  // right end of the dendrogram, where the leaves sit
    bool join_labels = false;
    double label_width = 0;
    size_t max_svg_bytes = 0;  // the picture ends with an error past this size
    FrameLabels frame_labels;
};

// The bytes that a heatmap row (without its cells) and a heatmap (without its rows)
// take at the least.
constexpr double LEAST_ROW_BYTES = 90;
constexpr double LEAST_HEATMAP_BYTES = 1500;

// One heatmap panel: the columns start .. end - 1 of the root's frame, drawn from x on.
struct PanelFrame {
    size_t track = 0;
    std::string title;
    int64_t start = 0;
    int64_t end = 1;
    double cell_width = 1;         // per column of the frame
    int64_t columns_per_cell = 1;  // columns averaged into one drawn cell on wide frames
    int cell_pixels = 1;           // width of a drawn cell
    double x = 0;
    double width = 0;
};

inline int64_t panel_cells(const PanelFrame& panel) {
    return (panel.end - panel.start + panel.columns_per_cell - 1) / panel.columns_per_cell;
}

inline double row_centre(const PlotGeometry& g, double row) { return g.rows_top + row * g.row_height; }

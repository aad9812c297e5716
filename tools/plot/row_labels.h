// The labels beside the rows, chosen so that no two overlap at any row height: every
// identifier where rows are tall enough for its text; on thinner rows one label per flat
// cluster under a cut, at the middle of its rows, or else every n-th identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result_model.h"
#include "tree_layout.h"

constexpr double MIN_LABEL_ROW_HEIGHT = 7;  // below this one identifier per row is not readable
constexpr double SPARSE_LABEL_FONT = 9;     // labels that stand for several rows
constexpr double SPARSE_LABEL_SPACING = 11; // pixels from one such label's centre to the next

struct RowLabel {
    int64_t sequence = 0;  // the leaf labelled, a flat cluster's first leaf
    double row = 0;        // vertical centre, in rows
    std::string text;      // shortened, not yet escaped
    int64_t cluster = 0;   // the flat cluster it stands for; 0 for one leaf's own label
    size_t rows = 1;       // rows of that cluster
};

struct RowLabels {
    std::vector<RowLabel> labels;  // top to bottom
    double font = 11;
    size_t every = 1;  // without a cut on thin rows: one leaf in `every` is labelled
    bool per_cluster = false;
};

RowLabels choose_row_labels(const ResultModel& document, const TreeLayout& layout, double row_height);

// Draws the chosen labels left-aligned just right of the leaves (x).
void draw_row_labels(std::string& svg, const RowLabels& chosen, double rows_top, double row_height, double x);

// Width that the labels take, an estimate from their characters: the SVG has no font
// metrics to ask.
double row_labels_width(const RowLabels& chosen);

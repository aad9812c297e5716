// Marks beside the rows: the colour of each flat cluster (the clusters of
// aligncluster-export clusters under the same --k or --score), on the dendrogram's joins
// below the cut and as a band beside the rows, and a glyph beside every mirrored row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plot_geometry.h"
#include "result_model.h"
#include "tree_layout.h"

constexpr double CLUSTER_BAND_WIDTH = 6;
constexpr double MIRRORED_MARK_WIDTH = 5;

// The colour of flat cluster `number` (1, 2, ...); the colours repeat after ten.
const char* cluster_colour(int64_t number);

// For every sequence the number of its flat cluster after `kept_merges` merges: a leaf's
// cluster, a join's where the join lies below the cut, 0 for a join above it.
std::vector<int64_t> flat_cluster_of_sequences(const ResultModel& document, size_t kept_merges);

// One rectangle per flat cluster (its leaves are neighbours in tree order) from x on.
void draw_cluster_band(std::string& svg, const TreeLayout& layout, const PlotGeometry& g, double x);

// A small left-pointing triangle at x beside every mirrored leaf's row.
void draw_mirrored_marks(std::string& svg, const ResultModel& document, const TreeLayout& layout,
                         const PlotGeometry& g, double x);
// Whether any leaf is mirrored, and the key that explains the triangle, at (x, y).
bool has_mirrored_leaves(const ResultModel& document);
void draw_mirrored_key(std::string& svg, double x, double y);

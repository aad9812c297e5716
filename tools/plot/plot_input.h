// The result document as the plotting program reads it: every sequence, the values and
// names of every track (no weights), within the bounds of plot_limits.h.
#pragma once

#include <cstdio>
#include <string>

#include "result_model.h"

// Reads the document in `file` (the "null" lines that may precede it are skipped). On
// any fault prints one "Error: ..." line naming `source` and ends the process with
// status 1. The values of clusters are kept only when `cluster_values` is set (the
// picture's profiles of chosen clusters need them, the viewer page does not).
ResultModel read_plot_document(std::FILE* file, const std::string& source, bool cluster_values = true);

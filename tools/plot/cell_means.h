// What one sequence's track shows in each drawn cell of a panel: on wide frames a cell
// holds several columns and shows the mean of their finite values.
#pragma once

#include <cstdint>
#include <vector>

#include "plot_geometry.h"
#include "result_model.h"

struct CellValues {
    bool covered = false;  // some value of the track lies in the cell
    int64_t finite = 0;    // how many of them are finite
    double sum = 0;        // of the finite ones
};

// One entry per cell of the panel. Walks the track's values, never the frame's columns:
// a frame may span billions of columns.
std::vector<CellValues> cell_values(const ResultSequence& s, const PanelFrame& panel);

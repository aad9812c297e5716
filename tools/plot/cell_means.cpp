/*
 * Sums the finite values of one track into the cells of a panel, leaving the division by their
 * count to the caller.
 */
#include "cell_means.h"

#include <algorithm>
#include <cmath>

#include "placement.h"

std::vector<CellValues> cell_values(const ResultSequence& s, const PanelFrame& panel) {
    std::vector<CellValues> cells(static_cast<size_t>(panel_cells(panel)));
    if (panel.track >= s.tracks.size()) return cells;
    const std::vector<float>& values = s.tracks[panel.track].values;
    // Only columns in both the panel and the track are visited; without an overlap the cells stay
    // uncovered.
    const int64_t first = std::max(panel.start, int64_t{s.alignmentshift});
    const int64_t last = std::min(panel.end, track_end(s, panel.track));
    for (int64_t column = first; column < last; ++column) {
        const float v = values[track_index_at(s, panel.track, column)];
        CellValues& cell = cells[static_cast<size_t>((column - panel.start) / panel.columns_per_cell)];
        // Set before the finiteness test, so a cell with nothing but NaN differs from one outside
        // the track.
        cell.covered = true;
        if (std::isfinite(v)) {
            cell.sum += v;
            cell.finite += 1;
        }
    }
    return cells;
}

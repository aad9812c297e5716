/*
 * Flattens a result document into the arrays that the viewer page carries. The layout's leaf order
 * fixes the rows, and the frame found over the drawn tracks gives the column origin that row
 * starts are measured from. The cell limit is checked between finding the frame and copying
 * values, so an oversized result ends before its arrays are built. Per-sequence arrays follow
 * document order, while row arrays and track values follow leaf order.
 */
#include "viewer_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fatal.h"
#include "placement.h"
#include "tree_layout.h"

namespace {

// Columns of the frame that the rows with values span, over all drawn tracks.
void find_frame(const ResultModel& document, const std::vector<int64_t>& leaf_order,
                const std::vector<size_t>& tracks, ViewerData& data) {
    // Starting with first above end marks that no row had values; the frame then becomes 0 wide at
    // 0 instead of being computed from these extremes.
    int64_t first = std::numeric_limits<int64_t>::max();
    int64_t end = std::numeric_limits<int64_t>::min();
    for (const int64_t p : leaf_order) {
        const ResultSequence& s = document.sequences[p];
        for (const size_t t : tracks) {
            if (!has_values(s, t)) continue;
            first = std::min(first, s.alignmentshift);
            end = std::max(end, track_end(s, t));
        }
    }
    data.frame_start = first <= end ? first : 0;
    data.frame_width = first <= end ? end - first : 0;
}

void check_cells(const ViewerData& data, size_t rows, size_t tracks) {
    const uint64_t per_column = uint64_t{rows} * tracks;
    const uint64_t width = static_cast<uint64_t>(data.frame_width);
    // Dividing the limit avoids a product of three factors that could overflow. With 1000 rows and
    // 2 tracks, 2^25 / 2000 allows 16777 columns.
    if (per_column != 0 && width > MAX_VIEWER_CELLS / per_column) {
        fatal("Error: the heatmaps would hold %zu rows x %llu columns x %zu tracks, more than the %llu cells "
              "that one page takes\n",
              rows, static_cast<unsigned long long>(width), tracks,
              static_cast<unsigned long long>(MAX_VIEWER_CELLS));
    }
}

ViewerTrack track_rows(const ResultModel& document, const std::vector<int64_t>& leaf_order, size_t track) {
    ViewerTrack rows;
    for (const int64_t p : leaf_order) {
        const ResultSequence& s = document.sequences[p];
        if (rows.name.empty() && track < s.tracks.size()) rows.name = s.tracks[track].name;
        if (!has_values(s, track)) {
            // A row without values still gets a length, so that lengths stays parallel to the leaf
            // order.
            rows.lengths.push_back(0);
            continue;
        }
        const std::vector<float>& values = s.tracks[track].values;
        rows.lengths.push_back(static_cast<uint32_t>(values.size()));
        const size_t begin = rows.values.size();
        rows.values.insert(rows.values.end(), values.begin(), values.end());
        // Only the part appended for this row is reversed. begin is an index because the insert
        // may reallocate and invalidate iterators.
        if (s.mirrored != 0) std::reverse(rows.values.begin() + static_cast<std::ptrdiff_t>(begin), rows.values.end());
    }
    return rows;
}

}  // namespace

ViewerData viewer_data(const ResultModel& document, const std::vector<size_t>& tracks) {
    const TreeLayout layout = layout_tree(document);
    ViewerData data;
    find_frame(document, layout.leaf_order, tracks, data);
    check_cells(data, layout.leaf_order.size(), tracks.size());

    for (size_t p = 0; p < document.sequences.size(); ++p) {
        const ResultSequence& s = document.sequences[p];
        data.ss1.push_back(static_cast<int32_t>(s.ss1));
        data.ss2.push_back(static_cast<int32_t>(s.ss2));
        data.height.push_back(static_cast<float>(layout.height[p]));
        data.distance.push_back(is_leaf(s) ? 0.0 : s.distance);
        data.identifiers += s.identifier;
        // End offsets into the joined string: "ab" and "c" give 2 and 3, and each identifier
        // begins where the previous one ends.
        data.identifier_ends.push_back(static_cast<uint32_t>(data.identifiers.size()));
    }
    for (const int64_t p : layout.leaf_order) {
        const ResultSequence& s = document.sequences[p];
        data.leaf_order.push_back(static_cast<int32_t>(p));
        // Rows without values in the drawn tracks did not shape the frame, so their start can be
        // negative or past its width.
        data.row_start.push_back(static_cast<int32_t>(s.alignmentshift - data.frame_start));
        data.row_mirrored.push_back(s.mirrored != 0 ? 1 : 0);
    }
    for (const size_t t : tracks) data.tracks.push_back(track_rows(document, layout.leaf_order, t));
    return data;
}

// Tracks placed in the frame of the root: the aligned values of the input sequences
// and the merged profiles of chosen clusters. A sequence's track lies from its
// alignmentshift on, reversed when its mirrored flag is set; every export of one
// document uses the same frame, from the lowest to the highest position any track of
// any sequence reaches.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/fatal.h"
#include "exports.h"
#include "flat_clusters.h"
#include "npy_header.h"

namespace {

// Wider frames or more cells than this (a gigabyte of float32) are no table anyone
// wants: the tool's own results span a few thousand columns at most, and a document
// whose shifts spread its tracks further is refused before a row is allocated.
constexpr int64_t MOST_COLUMNS = int64_t{1} << 20;
constexpr int64_t MOST_CELLS = int64_t{1} << 28;

struct Frame {
    int64_t first = 0;  // frame position of column 0
    int64_t width = 0;
};

Frame frame_of(const ResultModel& tree) {
    int64_t low = std::numeric_limits<int64_t>::max(), high = std::numeric_limits<int64_t>::min();
    for (const ResultSequence& s : tree.sequences) {
        for (const ResultTrack& t : s.tracks) {
            if (t.length == 0) continue;
            low = std::min(low, s.alignmentshift);
            high = std::max(high, s.alignmentshift + t.length);
        }
    }
    return low > high ? Frame{} : Frame{low, high - low};
}

void check_cells(const Frame& frame, int64_t rows) {
    if (frame.width > MOST_COLUMNS) {
        fatal("Error: the placed tracks span %lld columns, more than %lld\n", static_cast<long long>(frame.width),
              static_cast<long long>(MOST_COLUMNS));
    }
    if (rows > 0 && frame.width > MOST_CELLS / rows) {
        fatal("Error: the placed tracks span %lld columns; %lld rows of them exceed %lld cells\n",
              static_cast<long long>(frame.width), static_cast<long long>(rows), static_cast<long long>(MOST_CELLS));
    }
}

size_t track_indices(const ResultModel& tree) {
    size_t count = 0;
    for (const ResultSequence& s : tree.sequences) count = std::max(count, s.tracks.size());
    return count;
}

void check_track(const ResultModel& tree, int64_t track) {
    const size_t count = track_indices(tree);
    if (track >= static_cast<int64_t>(count)) {
        fatal("Error: --track %lld: the result has %zu track indices\n", static_cast<long long>(track), count);
    }
}

// One row of the frame: `values` of sequence `s` placed, NaN where they do not reach.
std::vector<float> placed_row(const Frame& frame, const ResultSequence& s, const std::vector<float>& values) {
    std::vector<float> row(static_cast<size_t>(frame.width), std::numeric_limits<float>::quiet_NaN());
    // The frame holds the values; a weight list longer than them, or weights of a track
    // without values, may reach past it on either side, and are cut there.
    const int64_t begin = std::max(placed_start(s), frame.first);
    const int64_t end = std::min(placed_end(s, values.size()), frame.first + frame.width);
    for (int64_t column = begin; column < end; ++column) {
        row[static_cast<size_t>(column - frame.first)] = values[source_index(s, values.size(), column)];
    }
    return row;
}

// A placed row as cells: empty where the track does not reach, "nan" where it holds
// a value that is not finite.
void put_row_cells(TableOutput& table, const Frame& frame, const ResultSequence& s,
                   const std::vector<float>& values) {
    const int64_t start = values.empty() ? frame.first + frame.width : placed_start(s);
    const int64_t end = start + static_cast<int64_t>(values.size());
    const std::vector<float> row = placed_row(frame, s, values);
    for (int64_t x = 0; x < frame.width; ++x) {
        const int64_t at = frame.first + x;
        if (at >= start && at < end) {
            table.number(row[static_cast<size_t>(x)]);
        } else {
            table.empty();
        }
    }
}

void put_position_header(TableOutput& table, const Frame& frame) {
    for (int64_t x = 0; x < frame.width; ++x) table.integer(frame.first + x);
    table.end_row();
}

const std::vector<float>& values_of(const ResultSequence& s, int64_t track, bool weights) {
    static const std::vector<float> none;
    if (track >= static_cast<int64_t>(s.tracks.size())) return none;
    const ResultTrack& t = s.tracks[static_cast<size_t>(track)];
    return weights ? t.weights : t.values;
}

}  // namespace

void export_aligned(const ResultModel& tree, const ExportOptions& options, OutputFile& out) {
    const int64_t track = options.track < 0 ? 0 : options.track;
    check_track(tree, track);
    const Frame frame = frame_of(tree);
    const std::vector<int64_t> rows = options.tree_order ? tree_order(tree) : tree.leaves;
    check_cells(frame, static_cast<int64_t>(rows.size()));
    if (options.table == TableFormat::npy) {
        out.put(npy_header("<f4", {rows.size(), static_cast<uint64_t>(frame.width)}));
        for (const int64_t p : rows) {
            const std::vector<float> row = placed_row(frame, tree.sequences[p], values_of(tree.sequences[p], track, false));
            out.put_bytes(row.data(), row.size() * sizeof(float));
        }
        return;
    }
    TableOutput table(out, options.table);
    table.text("identifier");
    put_position_header(table, frame);
    for (const int64_t p : rows) {
        const ResultSequence& s = tree.sequences[p];
        table.text(s.identifier);
        put_row_cells(table, frame, s, values_of(s, track, false));
        table.end_row();
    }
}

namespace {

std::vector<int64_t> chosen_profiles(const ResultModel& tree, const ExportOptions& options) {
    std::vector<int64_t> chosen;
    if (!options.merges.empty()) {
        for (const int64_t order : options.merges) {
            const auto found = std::find_if(tree.clusters.begin(), tree.clusters.end(),
                                            [&](int64_t p) { return tree.sequences[p].order == order; });
            if (found == tree.clusters.end()) {
                fatal("Error: --merges: no cluster with merge number %lld\n", static_cast<long long>(order));
            }
            chosen.push_back(*found);
        }
    } else if (options.has_k || options.has_score) {
        chosen = flat_clusters(tree, merges_kept(tree, options)).top;
    } else {
        chosen = tree.roots;
    }
    return chosen;
}

}  // namespace

void export_profiles(const ResultModel& tree, const ExportOptions& options, OutputFile& out) {
    std::vector<int64_t> tracks;
    if (options.track >= 0) {
        check_track(tree, options.track);
        tracks.push_back(options.track);
    } else {
        for (size_t t = 0; t < track_indices(tree); ++t) tracks.push_back(static_cast<int64_t>(t));
    }
    const std::vector<int64_t> chosen = chosen_profiles(tree, options);
    const Frame frame = frame_of(tree);
    check_cells(frame, static_cast<int64_t>(chosen.size() * tracks.size() * 2));
    if (options.table == TableFormat::npy) {
        out.put(npy_header("<f4", {chosen.size(), tracks.size(), 2, static_cast<uint64_t>(frame.width)}));
        for (const int64_t p : chosen) {
            for (const int64_t t : tracks) {
                for (const bool weights : {false, true}) {
                    const std::vector<float> row = placed_row(frame, tree.sequences[p], values_of(tree.sequences[p], t, weights));
                    out.put_bytes(row.data(), row.size() * sizeof(float));
                }
            }
        }
        return;
    }
    TableOutput table(out, options.table);
    table.text("identifier");
    table.text("track");
    table.text("kind");
    put_position_header(table, frame);
    for (const int64_t p : chosen) {
        const ResultSequence& s = tree.sequences[p];
        for (const int64_t t : tracks) {
            for (const bool weights : {false, true}) {
                table.text(s.identifier);
                table.integer(t);
                table.text(weights ? "weight" : "trk");
                put_row_cells(table, frame, s, values_of(s, t, weights));
                table.end_row();
            }
        }
    }
}

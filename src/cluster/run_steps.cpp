#include "cluster/run_steps.h"

#include <cstdio>
#include <cstdlib>

#include "cluster/score_matrix.h"
#include "compare/track_stats.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/run_state.h"
#include "core/state.h"
#include "merge/deferred_placement.h"
#include "merge/mirroring.h"
#include "merge/sequence_merge.h"

namespace {

SubtreePlacement chosen_subtree_placement = SubtreePlacement::deferred;
[[maybe_unused]] const bool registered = register_run_state(
    "cluster/run_steps: the switch SubtreePlacement", [] { chosen_subtree_placement = SubtreePlacement::deferred; });

void refresh_input_statistics(int32_t n) {
    const int64_t input_tracks = n > 0 && trackcount > 0 ? int64_t{n} * trackcount : 0;
    for (int64_t p = 0; p < input_tracks && p < track_mem_offset; ++p) {
        Track& track = track_mem[p];
        refreshTrackStats(track);
        if (track.trk_len > longest_track_len) longest_track_len = track.trk_len;
    }
}

// The clusters' Track and mirrored Track records stay on 4 KB pages. A merge loop on a
// team writes every page of them once before the first merge (TeamRows::select_all),
// and in this kind of guest memory new to it costs far more on huge pages: at
// 16000 x 16 with mirroring that took 123 ms on 8 threads against 28 ms, and a lone
// thread, which takes the faults in the merges' serial part, spent 590 ms against
// 253 ms merging the tracks.
void build_mirror_pool(int32_t n) {
    const int64_t bytes = request_bytes(int64_t{2} * n * trackcount, sizeof(Track));
    mirror_track_mem = static_cast<Track*>(allocate_zeroed_or_die(bytes, "mirrored track memory"));
    const int64_t input_tracks = int64_t{n} * trackcount;
    for (int64_t p = 0; p < input_tracks; ++p) mirrorTrack(mirror_track_mem[p], track_mem[p]);
}

}  // namespace

void prepare_run(int32_t n) {
    // Sequences without a single track cannot be compared: the search reads each first
    // track, which would lie outside the Track pool.
    if (n >= 2 && trackcount <= 0) {
        fatal("Error: Need a trackcount of at least 1 to compare sequences!\n");
    }

    refresh_input_statistics(n);
    if (usemirroring != 0 && n > 0 && trackcount > 0) build_mirror_pool(n);

    note("Sequences: %d\n", n);
    note("Tracks: %d\n", trackcount);
    note("Longest track length in input sequences: %d\n\n", longest_track_len);
    note("Calculating %d scores...\n", n * (n / 2));
}

void release_mirror_pool() {
    std::free(mirror_track_mem);
    mirror_track_mem = nullptr;
}

int32_t progress_step_of(int32_t n) { return (n + 100) / 50; }

SearchPools current_pools() { return SearchPools{sequence_mem, track_mem, mirror_track_mem}; }

SearchSettings current_settings() {
    return SearchSettings{minCommon, usemirroring, normType, scoreType};
}

int cluster_record_memory(int32_t n, RecordMemory parts[3]) {
    if (n < 2 || trackcount <= 0) return 0;
    const int64_t cluster_tracks = int64_t{n - 1} * trackcount;
    const int64_t track_bytes = cluster_tracks * static_cast<int64_t>(sizeof(Track));
    int count = 0;
    parts[count++] = {reinterpret_cast<unsigned char*>(sequence_mem + sequence_mem_offset),
                      int64_t{n - 1} * static_cast<int64_t>(sizeof(Sequence))};
    parts[count++] = {reinterpret_cast<unsigned char*>(track_mem + track_mem_offset), track_bytes};
    if (mirror_track_mem != nullptr) {
        parts[count++] = {reinterpret_cast<unsigned char*>(mirror_track_mem + track_mem_offset), track_bytes};
    }
    return count;
}

int32_t first_track_length_in_slot(int32_t x) { return track_mem[int64_t{slt[x]} * trackcount].trk_len; }

void set_subtree_placement(SubtreePlacement placement) { chosen_subtree_placement = placement; }

Sequence* merge_chosen_pair(int32_t k, int32_t n, const RowBest& best, int32_t& C, int32_t& E) {
    unfold_cell(best.row, best.col, n, C, E);

    Sequence* cluster = &sequence_mem[init_sequence()];
    cluster->ntracks = trackcount;
    Sequence& first = sequence_mem[slt[C]];
    Sequence& second = sequence_mem[slt[E]];
    if (chosen_subtree_placement == SubtreePlacement::walked) {
        merge(*cluster, first, second, best.shift, best.mirrored);
    } else {
        merge_deferring_placement(*cluster, first, second, best.shift, best.mirrored);
    }
    cluster->distance = best.score;
    cluster->order = k;
    cluster->treesize = first.treesize + second.treesize;
    cluster->ss1 = slt[C];
    cluster->ss2 = slt[E];
    std::snprintf(cluster->identifier, sizeof cluster->identifier, "cluster %d", k);

    slt[C] = cluster->index;
    slt[E] = -1;
    // The last merge completes the tree: every reader of the result comes after it.
    if (k == n - 1) resolve_deferred_placements();
    const int32_t progress_step = progress_step_of(n);
    if ((k + 1) % progress_step == 0) note("Progress: %d%%\n", 50 + (50 * (k + 1)) / n);
    return cluster;
}

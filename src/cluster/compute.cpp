#include "cluster/compute.h"

#include <cstdio>
#include <cstdlib>

#include "cluster/pair_choice.h"
#include "cluster/score_matrix.h"
#include "compare/track_stats.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
#include "merge/mirroring.h"
#include "merge/sequence_merge.h"

namespace {

RowBestMode chosen_row_best_mode = RowBestMode::refresh;

void refresh_input_statistics(int32_t n) {
    const int64_t input_tracks = n > 0 && trackcount > 0 ? int64_t{n} * trackcount : 0;
    for (int64_t p = 0; p < input_tracks && p < track_mem_offset; ++p) {
        Track& track = track_mem[p];
        refreshTrackStats(track);
        if (track.trk_len > longest_track_len) longest_track_len = track.trk_len;
    }
}

void build_mirror_pool(int32_t n) {
    const int64_t bytes = request_bytes(int64_t{2} * n * trackcount, sizeof(Track));
    mirror_track_mem = static_cast<Track*>(allocate_zeroed_or_die(bytes, "mirrored track memory"));
    advise_huge_pages(mirror_track_mem, bytes);
    const int64_t input_tracks = int64_t{n} * trackcount;
    for (int64_t p = 0; p < input_tracks; ++p) mirrorTrack(mirror_track_mem[p], track_mem[p]);
}

void release_run_memory(ScoreMatrix& matrix, RowBest* rowBest) {
    std::free(rowBest);
    release_score_matrix(matrix);
    std::free(mirror_track_mem);
    mirror_track_mem = nullptr;
}

SearchPools current_pools() { return SearchPools{sequence_mem, track_mem, mirror_track_mem}; }

SearchSettings current_settings() {
    return SearchSettings{minCommon, usemirroring, normType, scoreType};
}

void wipe_matrix(int32_t n, ScoreMatrix& matrix) {
#pragma omp parallel for schedule(static, 1)
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) bestscore_wipe_kernel(i, j, n, matrix);
    }
}

void score_all_pairs(int32_t n, int32_t progress_step, ScoreMatrix& matrix) {
    const SearchPools pools = current_pools();
    const SearchSettings settings = current_settings();
#pragma omp parallel for schedule(static, 1)
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) bestscore_cube_kernel(i, j, n, pools, matrix, settings);
        if (i % progress_step == 0) note("Progress: %d%%\n", (50 * i) / n);
    }
}

void rescore_against_cluster(int32_t n, int32_t C, int32_t E, ScoreMatrix& matrix) {
    const SearchPools pools = current_pools();
    const SearchSettings settings = current_settings();
#pragma omp parallel for schedule(dynamic, 4)
    for (int32_t a = 0; a < n; ++a) {
        bestscore_line_kernel(a, n, C, E, slt, pools, matrix, settings);
    }
}

}  // namespace

RowBestMode row_best_mode() { return chosen_row_best_mode; }

void set_row_best_mode(RowBestMode mode) { chosen_row_best_mode = mode; }

Sequence* compute() {
    const int32_t n = sequencecount;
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

    ScoreMatrix matrix = allocate_score_matrix(n);
    const int32_t progress_step = (n + 100) / 50;
    wipe_matrix(n, matrix);
    score_all_pairs(n, progress_step, matrix);

    note("done\n\n");
    note("Merging %d sequences and calculating scores\n", n);

    const int32_t rows = score_matrix_rows(n);
    RowBest* rowBest = static_cast<RowBest*>(
        allocate_zeroed_or_die(request_bytes(rows, sizeof(RowBest)), "score result arrays"));
    if (n < 2) {
        release_run_memory(matrix, rowBest);
        return nullptr;
    }

    Sequence* cluster = nullptr;
    int32_t C = -1, E = -1;  // the slots of the previous merge
    const bool full_pass = chosen_row_best_mode == RowBestMode::full_pass;
    for (int32_t k = 1; k <= n - 1; ++k) {
        if (full_pass || k == 1) {
            select_all_rows(n, matrix, rowBest);
        } else {
            refresh_row_bests(n, C, E, matrix, rowBest);
        }
        const int32_t chosen = choose_row(rowBest, rows);
        if (chosen < 0) fatal("Error: No more scores!\n");
        const RowBest best = rowBest[chosen];
        unfold_cell(best.row, best.col, n, C, E);

        cluster = &sequence_mem[init_sequence()];
        cluster->ntracks = trackcount;
        merge(*cluster, sequence_mem[slt[C]], sequence_mem[slt[E]], best.shift, best.mirrored);
        cluster->distance = best.score;
        cluster->order = k;
        cluster->treesize = sequence_mem[slt[C]].treesize + sequence_mem[slt[E]].treesize;
        cluster->ss1 = slt[C];
        cluster->ss2 = slt[E];
        std::snprintf(cluster->identifier, sizeof cluster->identifier, "cluster %d", k);

        slt[C] = cluster->index;
        slt[E] = -1;
        if ((k + 1) % progress_step == 0) note("Progress: %d%%\n", 50 + (50 * (k + 1)) / n);
        rescore_against_cluster(n, C, E, matrix);
    }
    release_run_memory(matrix, rowBest);
    return cluster;
}

#include "cluster/compute.h"

#include <cstdlib>

#include "cluster/pair_choice.h"
#include "cluster/run_steps.h"
#include "cluster/score_matrix.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"

namespace {

RowBestMode chosen_row_best_mode = RowBestMode::refresh;

void release_run_memory(ScoreMatrix& matrix, RowBest* rowBest) {
    std::free(rowBest);
    release_score_matrix(matrix);
    release_mirror_pool();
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
    prepare_run(n);

    ScoreMatrix matrix = allocate_score_matrix(n);
    const int32_t progress_step = progress_step_of(n);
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
        cluster = merge_chosen_pair(k, n, rowBest[chosen], C, E);
        rescore_against_cluster(n, C, E, matrix);
    }
    release_run_memory(matrix, rowBest);
    return cluster;
}

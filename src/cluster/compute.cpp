#include "cluster/compute.h"

#include <omp.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "cluster/merge_steps.h"
#include "cluster/pair_choice.h"
#include "cluster/run_steps.h"
#include "cluster/score_matrix.h"
#include "cluster/search_track_store.h"
#include "cluster/team_size.h"
#include "cluster/work_team.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/run_stop.h"
#include "core/run_state.h"
#include "core/state.h"

namespace {

RowBestMode chosen_row_best_mode = RowBestMode::refresh;
UpdateSharing chosen_update_sharing = UpdateSharing::by_cost;
ComputePhases phases_of_last_run;
[[maybe_unused]] const bool registered = register_run_state("cluster/compute: switches, phase times", [] {
    chosen_row_best_mode = RowBestMode::refresh;
    chosen_update_sharing = UpdateSharing::by_cost;
    phases_of_last_run = ComputePhases{};
});

// A point in time for the phase times: wall clock and the process's processor time.
struct PhaseMark {
    double wall;
    double cpu;
};

PhaseMark phase_mark() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(now).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// The run's own memory, released on every way out of compute(): also when a harness
// that runs the tool in-process leaves the run on a fatal error by an exception.
struct RunMemory {
    ScoreMatrix matrix{};
    RowBest* rowBest = nullptr;
    RunMemory() = default;
    RunMemory(const RunMemory&) = delete;
    RunMemory& operator=(const RunMemory&) = delete;
    ~RunMemory() {
        std::free(rowBest);
        release_score_matrix(matrix);
        release_mirror_pool();
    }
};

void wipe_matrix(int32_t n, ScoreMatrix& matrix) {
    const int threads = threads_for_work(matrix.cells * WIPE_NANOSECONDS_PER_CELL);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) bestscore_wipe_kernel(i, j, n, matrix);
    }
}

void score_all_pairs(int32_t n, int32_t progress_step, const SearchPools& pools,
                     ScoreMatrix& matrix) {
    const SearchSettings settings = current_settings();
    const int threads = threads_for_work(pair_searches_nanoseconds(0.5 * n * (n - 1.0)));
#pragma omp parallel for schedule(static, 1) num_threads(threads)
    for (int32_t i = 0; i < n; ++i) {
        if (run_stop_requested()) continue;  // the run is left after the join
        bestscore_row_kernel(i, n, pools, matrix, settings);
        if (i % progress_step == 0) note("Progress: %d%%\n", (50 * i) / n);
    }
}

void rescore_against_cluster(int32_t n, int32_t C, int32_t E, const SearchPools& pools,
                             ScoreMatrix& matrix) {
    const SearchSettings settings = current_settings();
    const int32_t cluster_length = track_mem[int64_t{slt[C]} * trackcount].trk_len;
    const int threads = threads_for_work(n * search_nanoseconds(cluster_length));
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads)
    for (int32_t a = 0; a < n; ++a) {
        bestscore_line_kernel(a, n, C, E, slt, pools, matrix, settings);
    }
}

const RowBest& best_entry_or_die(const RowBest* rowBest, int32_t chosen) {
    if (chosen < 0) fatal("Error: No more scores!\n");
    return rowBest[chosen];
}

// The plain loop: after every merge the line update over every slot, then the full
// row-best pass over every row, each a parallel loop of its own.
Sequence* merge_with_full_passes(int32_t n, ScoreMatrix& matrix, RowBest* rowBest,
                                 SearchTrackStore& store) {
    Sequence* cluster = nullptr;
    for (int32_t k = 1; k <= n - 1; ++k) {
        leave_run_if_stop_requested();
        if (k > 1) select_all_rows(n, matrix, rowBest);
        const RowBest best = best_entry_or_die(rowBest, choose_row(rowBest, score_matrix_rows(n)));
        int32_t C = -1, E = -1;
        cluster = merge_chosen_pair(k, n, best, C, E);
        store.record_sequence(cluster->index);
        rescore_against_cluster(n, C, E, store.search_tracks(), matrix);
    }
    return cluster;
}

struct SharedUpdate {
    const MergeUpdate* update;
    const int32_t* rows;
};

void update_row_items(void* context, int32_t begin, int32_t end) {
    const SharedUpdate* shared = static_cast<const SharedUpdate*>(context);
    update_rows(*shared->update, shared->rows, begin, end);
}

// The merges on one team: the choice, the merge and the bookkeeping on the calling
// thread, the update of the live rows shared with the helpers between short waits.
Sequence* merge_on_one_team(int32_t n, ScoreMatrix& matrix, RowBest* rowBest,
                            SearchTrackStore& store) {
    // Sized by the merges' work, but for tests that share every update on a small run.
    const bool share_always = chosen_update_sharing == UpdateSharing::always;
    const int threads = share_always ? omp_get_max_threads()
                                     : threads_for_work(pair_searches_nanoseconds(0.5 * n * (n - 1.0)));
    WorkTeam team(threads);
    LiveRows live = all_live_rows(n);
    Sequence* cluster = nullptr;
    for (int32_t k = 1; k <= n - 1; ++k) {
        leave_run_if_stop_requested();
        const RowBest best = best_entry_or_die(rowBest, choose_row_among(rowBest, live.rows));
        int32_t C = -1, E = -1;
        cluster = merge_chosen_pair(k, n, best, C, E);
        store.record_sequence(cluster->index);
        const MergeUpdate update{n, C, E, &matrix, rowBest, store.search_tracks(), current_settings()};
        const int32_t count = static_cast<int32_t>(live.rows.size());
        const int32_t cluster_length = track_mem[int64_t{slt[C]} * trackcount].trk_len;
        const bool worth_sharing = share_always || update_worth_sharing(n - k, cluster_length);
        if (team.threads() > 1 && worth_sharing) {
            SharedUpdate shared{&update, live.rows.data()};
            team.run_step(update_row_items, &shared, count, 1 + count / (team.threads() * 16));
        } else {
            update_rows(update, live.rows.data(), 0, count);
        }
        finish_update(update, live);
    }
    return cluster;
}

}  // namespace

RowBestMode row_best_mode() { return chosen_row_best_mode; }

void set_row_best_mode(RowBestMode mode) { chosen_row_best_mode = mode; }

void set_update_sharing(UpdateSharing sharing) { chosen_update_sharing = sharing; }

ComputePhases last_compute_phases() { return phases_of_last_run; }

Sequence* compute() {
    const int32_t n = sequencecount;
    prepare_run(n);

    RunMemory memory;
    memory.matrix = allocate_score_matrix(n);
    ScoreMatrix& matrix = memory.matrix;
    const int32_t progress_step = progress_step_of(n);
    // After the matrix, so that the search data never decide which allocation fails.
    SearchTrackStore store;
    if (store.reserve(2 * int64_t{n}, trackcount, usemirroring != 0)) {
        for (int32_t x = 0; x < n; ++x) store.record_sequence(x);
    }
    const PhaseMark fill_start = phase_mark();
    wipe_matrix(n, matrix);
    score_all_pairs(n, progress_step, store.search_tracks(), matrix);
    leave_run_if_stop_requested();
    const PhaseMark fill_end = phase_mark();
    phases_of_last_run = {fill_end.wall - fill_start.wall, fill_end.cpu - fill_start.cpu, 0.0, 0.0};

    note("done\n\n");
    note("Merging %d sequences and calculating scores\n", n);

    const int32_t rows = score_matrix_rows(n);
    memory.rowBest = static_cast<RowBest*>(
        allocate_zeroed_or_die(request_bytes(rows, sizeof(RowBest)), "score result arrays"));
    RowBest* rowBest = memory.rowBest;
    if (n < 2) return nullptr;

    select_all_rows(n, matrix, rowBest);
    Sequence* cluster = chosen_row_best_mode == RowBestMode::full_pass
                            ? merge_with_full_passes(n, matrix, rowBest, store)
                            : merge_on_one_team(n, matrix, rowBest, store);
    const PhaseMark merge_end = phase_mark();
    phases_of_last_run.merge_wall = merge_end.wall - fill_end.wall;
    phases_of_last_run.merge_cpu = merge_end.cpu - fill_end.cpu;
    return cluster;
}

#include "cluster/compute.h"

#include <omp.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>

#include "cluster/merge_loop.h"
#include "cluster/process_rows.h"
#include "cluster/run_steps.h"
#include "cluster/score_matrix.h"
#include "cluster/search_track_store.h"
#include "cluster/team_size.h"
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
    // The plain fill, after the wipe of the whole matrix. Rows handed out one at a
    // time, longest first (row i holds n-1-i pairs), so that a slow thread holds up the
    // end of the loop by one short row, not by its fixed share of the rows.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int32_t i = 0; i < n; ++i) {
        if (run_stop_requested()) continue;  // the run is left after the join
        bestscore_row_kernel(i, n, pools, matrix, settings);
        if (i % progress_step == 0) note("Progress: %d%%\n", (50 * i) / n);
    }
}

// The tool's fill: one item per row of the packed matrix, which wipes the row and then
// scores the pairs of both slots folded into it (row r holds the pairs (r, j > r) when
// r < n/2 and those of slot n-1-r when n-1-r >= n/2). No item writes another's row,
// every item holds about n-1 searches, and each row's memory is first touched by the
// thread that fills it, while the others search, instead of in a pass of its own that
// only the kernel's clearing of fresh pages keeps busy. The progress lines count the
// slots' rows done, so they name the same percentages, in order on one thread.
void fill_folded_rows(int32_t n, int32_t progress_step, const SearchPools& pools, ScoreMatrix& matrix) {
    const SearchSettings settings = current_settings();
    const int32_t rows = score_matrix_rows(n);
    const int threads = threads_for_work(pair_searches_nanoseconds(0.5 * n * (n - 1.0)));
    std::atomic<int32_t> slots_done{0};
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int32_t r = 0; r < rows; ++r) {
        if (run_stop_requested()) continue;  // the run is left after the join
        for (int32_t j = 0; j < n; ++j) bestscore_wipe_kernel(r, j, n, matrix);
        const int32_t slots[2] = {r < n / 2 ? r : -1, n - 1 - r >= n / 2 ? n - 1 - r : -1};
        for (const int32_t i : slots) {
            if (i < 0) continue;
            bestscore_row_kernel(i, n, pools, matrix, settings);
            const int32_t done = slots_done.fetch_add(1, std::memory_order_relaxed);
            if (done % progress_step == 0) note("Progress: %d%%\n", (50 * done) / n);
        }
    }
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
        store.record_inputs(n);
    }
    const PhaseMark fill_start = phase_mark();
    if (chosen_row_best_mode == RowBestMode::full_pass) {
        wipe_matrix(n, matrix);
        score_all_pairs(n, progress_step, store.search_tracks(), matrix);
    } else {
        fill_folded_rows(n, progress_step, store.search_tracks(), matrix);
    }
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

    Sequence* cluster = nullptr;
    if (chosen_row_best_mode == RowBestMode::full_pass) {
        FullPassRows holder(n, matrix, rowBest);
        cluster = run_merge_loop(n, holder, store);
    } else {
        // The team sized by the merges' work, but for tests that share every update.
        const bool share_always = chosen_update_sharing == UpdateSharing::always;
        const int threads = share_always ? omp_get_max_threads()
                                         : threads_for_work(pair_searches_nanoseconds(0.5 * n * (n - 1.0)));
        TeamRows holder(n, matrix, rowBest, threads, share_always);
        cluster = run_merge_loop(n, holder, store);
    }
    const PhaseMark merge_end = phase_mark();
    phases_of_last_run.merge_wall = merge_end.wall - fill_end.wall;
    phases_of_last_run.merge_cpu = merge_end.cpu - fill_end.cpu;
    return cluster;
}

#include "cluster/process_rows.h"

#include <cstdint>

#include "cluster/pair_choice.h"
#include "cluster/run_steps.h"
#include "cluster/team_size.h"
#include "core/state.h"

namespace {

bool chosen_entry(const RowBest* rowBest, int32_t chosen, RowBest& best) {
    if (chosen < 0) return false;
    best = rowBest[chosen];
    return true;
}

struct SharedUpdate {
    const MergeUpdate* update;
    const int32_t* rows;
};

void update_row_items(void* context, int32_t begin, int32_t end) {
    const SharedUpdate* shared = static_cast<const SharedUpdate*>(context);
    update_rows(*shared->update, shared->rows, begin, end);
}

struct SharedScans {
    const MergeUpdate* update;
    DeferredScans* scans;
};

void scan_piece_items(void* context, int32_t begin, int32_t end) {
    const SharedScans* shared = static_cast<const SharedScans*>(context);
    scan_pieces(*shared->update, *shared->scans, begin, end);
}

// Rows of at least this many cells whose entry must be scanned again are scanned in a
// step of their own, in pieces of SCAN_PIECE_CELLS: such a scan reads the row's lines
// from memory (at 16000 sequences 12 us on average), the time of fifty rows' searches
// at short tracks, and inside a row's item it would hold the end of the step on one
// thread. Shorter rows are scanned where they are found.
constexpr int32_t DEFERRED_SCAN_CELLS = 4096;
constexpr int32_t SCAN_PIECE_CELLS = 2048;
// With share_always (the tests' switch) every such row is deferred, in pieces this short.
constexpr int32_t TEST_SCAN_PIECE_CELLS = 7;

// Estimated work of the shortest chunks of an update, which end its step: short enough
// that the threads done first do not wait long for the last, long enough to fill the
// short tracks' vectors of searches.
constexpr double LEAST_CHUNK_NANOSECONDS = 30000.0;

// The least chunk of live rows (two searches each) against a cluster of cluster_length
// values: a sixteenth of an equal share, but no more rows than LEAST_CHUNK_NANOSECONDS
// of searches.
int32_t least_chunk_rows(int32_t rows, int threads, int32_t cluster_length) {
    const int32_t share = 1 + rows / (threads * 16);
    const double row_nanoseconds = 2.0 * search_nanoseconds(cluster_length);
    const double within = LEAST_CHUNK_NANOSECONDS / row_nanoseconds;
    return within < share ? (within >= 1.0 ? static_cast<int32_t>(within) : 1) : share;
}

// The pages of the clusters' records, written for the first time by the team before the
// first merge. Each merge writes its records in the serial part between two steps, and
// a page that nothing has written yet costs a fault there, on this kind of machine
// several microseconds for a 4 KB page and milliseconds for a huge one when the memory
// is new to the guest, while the helpers wait. The team takes the same faults side by
// side instead, and the run writes no page it would not write anyway: every merge
// writes the whole of its records.
constexpr int64_t PAGE_BYTES = 4096;
constexpr int64_t PIECE_BYTES = int64_t{2} << 20;  // one item

void fault_in_pieces(void* context, int32_t begin, int32_t end) {
    const RecordMemory& part = *static_cast<const RecordMemory*>(context);
    const int64_t to = int64_t{end} * PIECE_BYTES < part.bytes ? int64_t{end} * PIECE_BYTES : part.bytes;
    // A write that keeps the byte as it is, so that the records keep what they hold.
    for (int64_t b = int64_t{begin} * PIECE_BYTES; b < to; b += PAGE_BYTES) {
        __atomic_fetch_or(part.begin + b, static_cast<unsigned char>(0), __ATOMIC_RELAXED);
    }
}

void fault_in_on_team(WorkTeam& team, const RecordMemory& part) {
    const int64_t pieces = (part.bytes + PIECE_BYTES - 1) / PIECE_BYTES;
    if (pieces <= 0 || pieces > INT32_MAX) return;
    RecordMemory shared = part;
    team.run_step(fault_in_pieces, &shared, static_cast<int32_t>(pieces), 1);
}

}  // namespace

void WholeMatrixRows::select_all() { select_all_rows(n_, matrix_, rowBest_); }

bool FullPassRows::choose(RowBest& best) {
    return chosen_entry(rowBest_, choose_row(rowBest_, score_matrix_rows(n_)), best);
}

void FullPassRows::update(const MergedPair& merged, const SearchPools& pools) {
    const SearchSettings settings = current_settings();
    const int threads = threads_for_work(n_ * search_nanoseconds(first_track_length_in_slot(merged.C)));
#pragma omp parallel for schedule(dynamic, 4) num_threads(threads)
    for (int32_t a = 0; a < n_; ++a) {
        bestscore_line_kernel(a, n_, merged.C, merged.E, slt, pools, matrix_, settings);
    }
}

void FullPassRows::refresh(const MergedPair&) { select_all_rows(n_, matrix_, rowBest_); }

void TeamRows::select_all() {
    if (team_.threads() > 1) {
        RecordMemory parts[3];
        const int count = cluster_record_memory(n_, parts);
        for (int p = 0; p < count; ++p) fault_in_on_team(team_, parts[p]);
    }
    WholeMatrixRows::select_all();
}

bool TeamRows::choose(RowBest& best) {
    if (refreshed_) return chosen_entry(rowBest_, refreshed_choice_.row, best);
    return chosen_entry(rowBest_, choose_row_among(rowBest_, live_.rows), best);
}

void TeamRows::update(const MergedPair& merged, const SearchPools& pools) {
    occupied_.empty(merged.E);
    findings_.reset();
    refreshed_ = false;
    const int32_t count = static_cast<int32_t>(live_.rows.size());
    const int32_t cluster_length = first_track_length_in_slot(merged.C);
    const bool worth_sharing = share_always_ || update_worth_sharing(n_ - merged.k, cluster_length);
    const bool on_team = team_.threads() > 1 && worth_sharing;
    const bool defer_scans = on_team && (share_always_ || n_ >= DEFERRED_SCAN_CELLS);
    last_update_ = MergeUpdate{n_, merged.C, merged.E, &matrix_, rowBest_, &occupied_, &findings_, pools,
                               current_settings(), defer_scans};
    if (!on_team) {
        update_rows(last_update_, live_.rows.data(), 0, count);
        return;
    }
    SharedUpdate shared{&last_update_, live_.rows.data()};
    team_.run_step(update_row_items, &shared, count, least_chunk_rows(count, team_.threads(), cluster_length));
    if (!defer_scans) return;
    // The rows of C and E are refreshed here too, their scans among the pieces.
    plan_deferred_scans(last_update_, share_always_ ? TEST_SCAN_PIECE_CELLS : SCAN_PIECE_CELLS, scans_);
    SharedScans shared_scans{&last_update_, &scans_};
    const int32_t pieces = static_cast<int32_t>(scans_.pieces.size());
    if (pieces > 0) team_.run_step(scan_piece_items, &shared_scans, pieces, 1);
    finish_deferred_scans(last_update_, scans_);
}

void TeamRows::refresh(const MergedPair&) {
    refreshed_choice_ = finish_update(last_update_, live_, last_update_.defer_scans);
    refreshed_ = true;
}

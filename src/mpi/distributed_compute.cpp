#include "mpi/distributed_compute.h"

#include <mpi.h>

#include <cstdint>

#include "cluster/merge_loop.h"
#include "cluster/run_steps.h"
#include "cluster/score_matrix.h"
#include "cluster/search_track_store.h"
#include "cluster/team_size.h"
#include "cluster/work_team.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
#include "mpi/cluster_row.h"
#include "mpi/pair_offer.h"
#include "mpi/process_group.h"
#include "mpi/rank_rows.h"
#include "mpi/row_deal.h"
#include "mpi/waiting.h"

namespace {

void release_run_memory(RankRows& rows) {
    release_rank_rows(rows);
    release_mirror_pool();
}

// What the team's steps of one merge read and write.
struct MergeStep {
    RankRows* rows;
    SearchPools pools;
    SearchSettings settings;
    int32_t C;
    int32_t E;
    ClusterRowShare* share;
};

// Items 0 ... n-1: the line update of each slot; then the searches of C's row held here.
void update_items(void* context, int32_t begin, int32_t end) {
    MergeStep& step = *static_cast<MergeStep*>(context);
    const int32_t n = step.rows->n;
    const int32_t slots_end = end < n ? end : n;
    if (begin < slots_end) update_slot_range(*step.rows, step.pools, step.settings, begin, slots_end, step.C, step.E);
    const int32_t shares_begin = begin > n ? begin : n;
    if (shares_begin < end) {
        search_cluster_row_range(*step.share, step.pools, step.settings, shares_begin - n, end - n);
    }
}

void refresh_items(void* context, int32_t begin, int32_t end) {
    MergeStep& step = *static_cast<MergeStep*>(context);
    for (int32_t i = begin; i < end; ++i) {
        refresh_rank_row(*step.rows, step.rows->block.first + i, step.C, step.E);
    }
}

// Runs a step on the team, or on the calling thread alone when it is too small to be
// worth the wake-up.
void run_merge_step(WorkTeam& team, bool worth_sharing, StepItems items, MergeStep& step, int32_t count) {
    if (team.threads() > 1 && worth_sharing) {
        team.run_step(items, &step, count, 1 + count / (team.threads() * 16));
    } else {
        items(&step, 0, count);
    }
}

// Below about this many rows the refresh (a few cells each) costs less than a wake-up.
constexpr int32_t SHARED_REFRESH_ROWS = 1024;

// A rank's block of rows in the merge loop: the choice among every process's best
// offer, the update of the block's cells (the searches of C's row shared out and
// gathered by its holder), then the refresh of the block's row bests.
class RankBlockRows : public RowHolder {
public:
    RankBlockRows(RankRows& rows, int threads) : rows_(rows), team_(threads) {}
    void select_all() override { select_rank_rows(rows_); }
    bool choose(RowBest& best) override {
        best = choose_among_processes(best_of_rank_rows(rows_));
        return offer_precedes(best, NO_OFFER);
    }
    void update(const MergedPair& merged, const SearchPools& pools) override {
        ClusterRowShare share = plan_cluster_row(rows_, merged.C);
        MergeStep step{&rows_, pools, current_settings(), merged.C, merged.E, &share};
        // About an equal share of the occupied slots' searches falls to each process.
        const int32_t n = rows_.n;
        const bool worth_sharing =
            update_worth_sharing((n - merged.k) / group_size() + 1, first_track_length_in_slot(merged.C));
        run_merge_step(team_, worth_sharing, update_items, step, n + static_cast<int32_t>(share.slots.size()));
        gather_cluster_row(rows_, share);
    }
    void refresh(const MergedPair& merged) override {
        MergeStep step{&rows_, SearchPools{}, current_settings(), merged.C, merged.E, nullptr};
        const int32_t count = rows_.block.count();
        run_merge_step(team_, count >= SHARED_REFRESH_ROWS, refresh_items, step, count);
    }

private:
    RankRows& rows_;
    WorkTeam team_;
};

}  // namespace

Sequence* compute_distributed() {
    const int32_t n = sequencecount;
    prepare_run(n);

    const int32_t matrix_rows = score_matrix_rows(n);
    const RowBlock block = rows_of_rank(matrix_rows, group_rank(), group_size());
    RankRows rows = allocate_rank_rows(n, block);
    // After the rows, so that the search data never decide which allocation fails; a
    // refusal costs speed only, whatever the other processes were granted.
    SearchTrackStore store;
    if (store.reserve(2 * int64_t{n}, trackcount, usemirroring != 0)) {
        for (int32_t x = 0; x < n; ++x) store.record_sequence(x);
    }
    const int32_t rank0_rows = rows_of_rank(matrix_rows, 0, group_size()).count();
    fill_rank_rows(rows, store.search_tracks(), progress_step_of(n), group_rank() == 0, rank0_rows);
    // "done" once every process has filled its rows.
    wait_at_barrier();

    note("done\n\n");
    note("Merging %d sequences and calculating scores\n", n);

    allocate_rank_row_bests(rows);
    if (n < 2) {
        release_run_memory(rows);
        return nullptr;
    }

    // The merge steps run on a team that waits briefly between steps, not on a parallel
    // region per step: a merge is short, and every wake-up would add to every merge.
    // Sized by this process's share of the merges' searches.
    const double searches_here = 0.5 * n * (n - 1.0) / group_size();
    RankBlockRows holder(rows, threads_for_work(pair_searches_nanoseconds(searches_here)));
    start_offer_reduction();
    Sequence* cluster = run_merge_loop(n, holder, store);
    end_offer_reduction();
    release_run_memory(rows);
    return cluster;
}

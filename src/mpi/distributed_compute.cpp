#include "mpi/distributed_compute.h"

#include <mpi.h>

#include <cstdint>
#include <optional>

#include "cluster/merge_loop.h"
#include "cluster/run_steps.h"
#include "cluster/score_matrix.h"
#include "cluster/search_track_store.h"
#include "cluster/team_size.h"
#include "cluster/work_team.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
#include "mpi/pair_offer.h"
#include "mpi/process_group.h"
#include "mpi/rank_cells.h"
#include "mpi/shared_fill.h"
#include "mpi/shared_searches.h"
#include "mpi/waiting.h"

namespace {

void release_run_memory(RankCells& cells) {
    release_rank_cells(cells);
    release_mirror_pool();
}

// What the team's searches of one merge read and write.
struct MergeStep {
    RankCells* cells;
    const MergeCells* merge;
    SearchPools pools;
    SearchSettings settings;
};

void search_items(void* context, int32_t begin, int32_t end) {
    MergeStep& step = *static_cast<MergeStep*>(context);
    search_merge_cells(*step.cells, *step.merge, step.pools, step.settings, begin, end);
}

// Whether every process of the group has a team of one thread: only then do they share
// each merge's searches (shared_searches.h), every process listing its class's
// searches and taking the others'. Where a process has a team, each runs the searches
// of its own cells, on its team or alone.
bool every_process_has_one_thread(int threads) {
    int one = threads == 1 ? 1 : 0;
    int all = 0;
    MPI_Request request;
    MPI_Iallreduce(&one, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD, &request);
    wait_for(request);
    return all == 1;
}

// A process's cells in the merge loop: the choice among every process's best offer,
// the update of the cells held (their searches shared with the team when worth it),
// then the refresh of the row bests from the cells it changed.
class RankCellsHolder : public RowHolder {
public:
    RankCellsHolder(RankCells& cells, int threads) : cells_(cells), team_(threads) {
        if (group_size() > 1 && every_process_has_one_thread(team_.threads())) shared_.emplace(cells.deal.n);
    }
    void select_all() override { select_rank_rows(cells_); }
    bool choose(RowBest& best) override {
        best = choose_among_processes(best_of_rank_cells(cells_));
        return offer_precedes(best, NO_OFFER);
    }
    void update(const MergedPair& merged, const SearchPools& pools) override {
        plan_merge_cells(cells_, merged.C, merged.E, merge_);
        MergeStep step{&cells_, &merge_, pools, current_settings()};
        const int32_t count = static_cast<int32_t>(merge_.searches.size());
        if (shared_) {
            shared_->run(cells_, merge_, pools, step.settings);
        } else if (team_.threads() > 1 && update_worth_sharing(count, first_track_length_in_slot(merged.C))) {
            team_.run_step(search_items, &step, count, 1 + count / (team_.threads() * 16));
        } else {
            search_items(&step, 0, count);
        }
    }
    void refresh(const MergedPair&) override { refresh_rank_rows(cells_, merge_); }

private:
    RankCells& cells_;
    WorkTeam team_;
    MergeCells merge_;  // the update that the refresh completes
    // With more than one process, all of one thread, the searches are shared on demand
    // across the processes; a team shares its own among its threads.
    std::optional<SharedSearches> shared_;
};

}  // namespace

Sequence* compute_distributed() {
    const int32_t n = sequencecount;
    prepare_run(n);

    RankCells cells = allocate_rank_cells(n, group_rank(), group_size());
    // After the cells, so that the search data never decide which allocation fails; a
    // refusal costs speed only, whatever the other processes were granted.
    SearchTrackStore store;
    if (store.reserve(2 * int64_t{n}, trackcount, usemirroring != 0)) {
        store.record_inputs(n);
    }
    if (group_size() > 1) {
        fill_rows_on_demand(cells, store.search_tracks(), progress_step_of(n), group_rank() == 0);
    } else {
        fill_rank_cells(cells, store.search_tracks(), progress_step_of(n), true);
    }
    // "done" once every process has filled its rows.
    wait_at_barrier();

    note("done\n\n");
    note("Merging %d sequences and calculating scores\n", n);

    allocate_rank_row_bests(cells);
    if (n < 2) {
        release_run_memory(cells);
        return nullptr;
    }

    // The merge steps run on a team that waits briefly between steps, not on a parallel
    // region per step: a merge is short, and every wake-up would add to every merge.
    // Sized by this process's share of the merges' searches.
    const double searches_here = 0.5 * n * (n - 1.0) / group_size();
    RankCellsHolder holder(cells, threads_for_work(pair_searches_nanoseconds(searches_here)));
    start_offer_exchange();
    Sequence* cluster = run_merge_loop(n, holder, store);
    end_offer_exchange();
    release_run_memory(cells);
    return cluster;
}

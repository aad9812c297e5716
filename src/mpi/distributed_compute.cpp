#include "mpi/distributed_compute.h"

#include <mpi.h>

#include <cstdint>

#include "cluster/run_steps.h"
#include "cluster/score_matrix.h"
#include "cluster/search_track_store.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
#include "mpi/cluster_row.h"
#include "mpi/pair_offer.h"
#include "mpi/process_group.h"
#include "mpi/rank_rows.h"
#include "mpi/row_deal.h"

namespace {

void release_run_memory(RankRows& rows) {
    release_rank_rows(rows);
    release_mirror_pool();
}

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
    MPI_Barrier(MPI_COMM_WORLD);

    note("done\n\n");
    note("Merging %d sequences and calculating scores\n", n);

    allocate_rank_row_bests(rows);
    if (n < 2) {
        release_run_memory(rows);
        return nullptr;
    }

    start_offer_reduction();
    Sequence* cluster = nullptr;
    int32_t C = -1, E = -1;  // the slots of the previous merge
    for (int32_t k = 1; k <= n - 1; ++k) {
        const RowBest chosen = choose_among_processes(best_of_rank_rows(rows, k == 1, C, E));
        if (!offer_precedes(chosen, NO_OFFER)) fatal("Error: No more scores!\n");
        cluster = merge_chosen_pair(k, n, chosen, C, E);
        store.record_sequence(cluster->index);
        update_rank_rows(rows, store.search_tracks(), C, E);
        rescore_cluster_row(rows, store.search_tracks(), C);
    }
    end_offer_reduction();
    release_run_memory(rows);
    return cluster;
}

#include "mpi/distributed_compute.h"

#include <mpi.h>

#include <cstdint>

#include "cluster/run_steps.h"
#include "cluster/score_matrix.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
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
    const int32_t rank0_rows = rows_of_rank(matrix_rows, 0, group_size()).count();
    fill_rank_rows(rows, progress_step_of(n), group_rank() == 0, rank0_rows);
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
        update_rank_rows(rows, C, E);
    }
    end_offer_reduction();
    release_run_memory(rows);
    return cluster;
}

/*
 * Swaps best cells directly between the processes, then lets each pick the winner locally by one
 * shared comparison. With several processes, the communicator must be set up before the first
 * exchange and freed after the last. A lone process returns its own offer without using it.
 */
#include "mpi/pair_offer.h"

#include <mpi.h>

#include <vector>

#include "mpi/process_group.h"
#include "mpi/waiting.h"

namespace {

// The offers' own communicator: no other message of the run can match theirs.
MPI_Comm offers = MPI_COMM_NULL;
constexpr int OFFER_TAG = 0;

bool offers_a_cell(const RowBest& offer) { return offer.score > SENTINEL_SCORE; }

}  // namespace

bool offer_precedes(const RowBest& a, const RowBest& b) {
    // Testing `a` first means that of two empty offers neither precedes, so the current choice
    // stays.
    if (!offers_a_cell(a)) return false;
    if (!offers_a_cell(b)) return true;
    if (a.score != b.score) return a.score > b.score;
    if (a.row != b.row) return a.row < b.row;
    return a.col < b.col;
}

void start_offer_exchange() { MPI_Comm_dup(MPI_COMM_WORLD, &offers); }

void end_offer_exchange() { MPI_Comm_free(&offers); }

RowBest choose_among_processes(const RowBest& mine) {
    const int ranks = group_size();
    const int me = group_rank();
    if (ranks == 1) return mine;
    std::vector<RowBest> offered(ranks, mine);
    std::vector<MPI_Request> requests;
    requests.reserve(2 * (ranks - 1));
    for (int p = 0; p < ranks; ++p) {
        if (p == me) continue;
        requests.emplace_back();
        MPI_Irecv(&offered[p], sizeof(RowBest), MPI_BYTE, p, OFFER_TAG, offers, &requests.back());
    }
    for (int p = 0; p < ranks; ++p) {
        if (p == me) continue;
        requests.emplace_back();
        // Every send reads `mine` in place: it must stay unchanged until the wait below returns.
        MPI_Isend(&mine, sizeof(RowBest), MPI_BYTE, p, OFFER_TAG, offers, &requests.back());
    }
    wait_for_all(requests.data(), static_cast<int>(requests.size()));
    // When nobody offers a cell, each process returns its own bytes, identical only if all passed
    // a copy of NO_OFFER.
    RowBest chosen = mine;
    for (const RowBest& offer : offered) {
        if (offer_precedes(offer, chosen)) chosen = offer;
    }
    return chosen;
}

#include "mpi/pair_offer.h"

#include <mpi.h>

#include "mpi/waiting.h"

namespace {

MPI_Datatype offer_type = MPI_DATATYPE_NULL;
MPI_Op offer_choice = MPI_OP_NULL;

bool offers_a_cell(const RowBest& offer) { return offer.score > SENTINEL_SCORE; }

void keep_preceding_offers(void* in, void* inout, int* count, MPI_Datatype*) {
    const RowBest* offered = static_cast<const RowBest*>(in);
    RowBest* kept = static_cast<RowBest*>(inout);
    for (int i = 0; i < *count; ++i) {
        if (offer_precedes(offered[i], kept[i])) kept[i] = offered[i];
    }
}

}  // namespace

bool offer_precedes(const RowBest& a, const RowBest& b) {
    if (!offers_a_cell(a)) return false;
    if (!offers_a_cell(b)) return true;
    if (a.score != b.score) return a.score > b.score;
    if (a.row != b.row) return a.row < b.row;
    return a.col < b.col;
}

void start_offer_reduction() {
    MPI_Type_contiguous(static_cast<int>(sizeof(RowBest)), MPI_BYTE, &offer_type);
    MPI_Type_commit(&offer_type);
    MPI_Op_create(keep_preceding_offers, /*commute=*/1, &offer_choice);
}

void end_offer_reduction() {
    MPI_Op_free(&offer_choice);
    MPI_Type_free(&offer_type);
}

RowBest choose_among_processes(const RowBest& mine) {
    RowBest chosen = mine;
    MPI_Request request;
    MPI_Iallreduce(&mine, &chosen, 1, offer_type, offer_choice, MPI_COMM_WORLD, &request);
    wait_for(request);
    return chosen;
}

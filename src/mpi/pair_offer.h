// The choice of the pair to merge among the processes: each offers the best cell of
// its rows, and one MPI_Allreduce keeps the offer the single-process choice takes: the
// highest score strictly above the sentinel (NaN never), ties to the lower row, then
// to the lower column. The order is total over the cells offered, so the operation is
// commutative and any order of reduction gives the same offer.
#pragma once

#include "core/records.h"

// Whether `a` is chosen before `b`; an offer that scores no higher than the sentinel
// (or NaN) is never chosen.
bool offer_precedes(const RowBest& a, const RowBest& b);

// The offer chosen among every process's; every process gets the same bytes.
RowBest choose_among_processes(const RowBest& mine);

// Creates the MPI datatype and operation (once MPI runs) and frees them.
void start_offer_reduction();
void end_offer_reduction();

// The choice of the pair to merge among the processes: each offers the best cell it
// holds and every process keeps the offer the single-process choice takes: the highest
// score strictly above the sentinel (NaN never), ties to the lower row, then to the
// lower column. The order is total over the cells offered, so every process, keeping
// the first of the offers in that order, keeps the same offer.
//
// The offers travel in one round: each process sends its offer to every other and
// receives theirs, point to point. A reduction through the MPI library's nonblocking
// collectives takes several rounds, and each round moves on only when its processes
// test for it: with processes that sleep while they wait (waiting.h), a round can wait
// for a sleeper to wake, and the next for another. Here a process that arrives late,
// or wakes late, delays the others once at most; the messages are 12 bytes, R - 1 of
// them each way per process.
#pragma once

#include "core/records.h"

// Whether `a` is chosen before `b`; an offer that scores no higher than the sentinel
// (or NaN) is never chosen.
bool offer_precedes(const RowBest& a, const RowBest& b);

// The offer chosen among every process's; every process gets the same bytes.
RowBest choose_among_processes(const RowBest& mine);

// Sets up the exchange (a communicator of its own, once MPI runs) and ends it.
void start_offer_exchange();
void end_offer_exchange();

// How a process waits for the others. A blocking MPI call spins in the library's
// progress loop (or yields the core in a loop of system calls) for as long as the
// others take: a process that waits for a slower one, for process 0 reading the input
// or writing the result, holds a whole core meanwhile. Every collective of the run is
// started nonblocking and waited for here, first testing for a millisecond (the short
// waits of a merge), then sleeping between tests, each sleep a share of the wait so far.
#pragma once

#include <mpi.h>

// Waits for the nonblocking operation to complete.
void wait_for(MPI_Request& request);

// Waits for every one of `count` nonblocking operations to complete.
void wait_for_all(MPI_Request* requests, int count);

// The same for at most `seconds`; returns whether it completed.
bool wait_at_most(MPI_Request& request, double seconds);

// Waits until every process has come to this barrier.
void wait_at_barrier();

// Makes this thread's sleeps last about as long as asked: the system otherwise adds
// up to 50 microseconds to each, as much as a whole short wait. Called once at start.
void sleep_precisely();

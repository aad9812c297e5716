#include "mpi/waiting.h"

#include <sys/prctl.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Most waits within a merge on a quiet machine end within a millisecond: these are met
// by testing alone (with 50 microseconds, 8 processes took 1.5 times as long).
constexpr auto SPIN = std::chrono::microseconds(1000);
// Beyond, each sleep is this share of the time already waited: a wait then ends at most
// that much later than the others allowed, and a long one costs a few tests a second.
constexpr int SLEEP_SHARE_DIVISOR = 8;
constexpr auto LONGEST_SLEEP = std::chrono::milliseconds(2);

// Tests the requests until they are all done or `seconds` have passed; returns whether
// they are done.
bool test_until_done(MPI_Request* requests, int count, double seconds) {
    const Clock::time_point start = Clock::now();
    const auto limit = std::chrono::duration<double>(seconds);
    int done = 0;
    MPI_Testall(count, requests, &done, MPI_STATUSES_IGNORE);
    while (!done) {
        const Clock::duration waited = Clock::now() - start;
        if (waited > limit) return false;
        if (waited > SPIN) {
            const Clock::duration share = waited / SLEEP_SHARE_DIVISOR;
            std::this_thread::sleep_for(share < LONGEST_SLEEP ? share : Clock::duration(LONGEST_SLEEP));
        }
        MPI_Testall(count, requests, &done, MPI_STATUSES_IGNORE);
    }
    return true;
}

}  // namespace

bool wait_at_most(MPI_Request& request, double seconds) { return test_until_done(&request, 1, seconds); }

void wait_for(MPI_Request& request) { test_until_done(&request, 1, 1e300); }

void wait_for_all(MPI_Request* requests, int count) { test_until_done(requests, count, 1e300); }

void wait_at_barrier() {
    MPI_Request request;
    MPI_Ibarrier(MPI_COMM_WORLD, &request);
    wait_for(request);
}

void sleep_precisely() { prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0); }

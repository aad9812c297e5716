#include "mpi/process_group.h"

#include <fcntl.h>
#include <mpi.h>
#include <unistd.h>

#include <cstdlib>

#include "core/fatal.h"
#include "core/stdout_buffer.h"
#include "mpi/input_broadcast.h"
#include "mpi/launcher_output.h"
#include "mpi/waiting.h"

namespace {

int this_rank = 0;
int rank_count = 1;

void write_nowhere(const char*, size_t) {}

// The others wait here while process 0 writes the result: in a barrier of ours, not
// in MPI_Finalize's.
void finalize_without_spinning() {
    wait_at_barrier();
    MPI_Finalize();
}

// Every process meets a fatal error of the input or of the run at the same point of
// the same work: each ends on its own, cleanly. Process 0 first writes out the "null"
// lines it holds. Only the process that wrote the message ends with status 1, which
// becomes the job's: a launcher stops the job at the first non-zero status and might
// cut short the message on its way.
//
// A failed write of standard output is met by process 0 alone: while the document is
// read (the "null" lines), when the others wait for its next block of input and are
// told; or with the result document, when they wait to finalize. Nothing is written to
// standard output during the clustering run.
bool failed_alone = false;

void note_failure_met_alone() { failed_alone = true; }

[[noreturn]] void end_with_the_group() {
    // Others that did not take the word (an error of the input later in the same block
    // ended them first) wait in no collective of this one's: MPI_Abort ends them.
    if (failed_alone && broadcast_reading() && !broadcast_reading_failure()) MPI_Abort(MPI_COMM_WORLD, 1);
    if (this_rank == 0) stdout_buffer_flush_quietly();
    finalize_without_spinning();
    std::_Exit(stderr_sink == write_nowhere ? 0 : 1);
}

// The lowest process whose allocation failed reports its own request; all end.
bool agree_on_allocation(bool failed) {
    const int mine = failed ? this_rank : rank_count;
    int first_failed = rank_count;
    MPI_Request request;
    MPI_Iallreduce(&mine, &first_failed, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD, &request);
    wait_for(request);
    if (first_failed == rank_count) return false;
    stderr_sink = this_rank == first_failed ? nullptr : write_nowhere;
    return true;
}

void send_standard_output_nowhere() {
    const int sink = ::open("/dev/null", O_WRONLY);
    if (sink >= 0) {
        ::dup2(sink, STDOUT_FILENO);
        ::close(sink);
    }
}

}  // namespace

void start_process_group(int* argc, char*** argv) {
    int provided = 0;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &this_rank);
    MPI_Comm_size(MPI_COMM_WORLD, &rank_count);
    sleep_precisely();
    if (this_rank != 0) {
        stderr_sink = write_nowhere;
        send_standard_output_nowhere();
    } else {
        take_launcher_standard_output();
        stdout_failure_hook = note_failure_met_alone;
    }
    fatal_exit_hook = end_with_the_group;
    allocation_agreement_hook = agree_on_allocation;
}

void end_process_group() { finalize_without_spinning(); }

int group_rank() { return this_rank; }

int group_size() { return rank_count; }

void leave_replicated_phase() { allocation_agreement_hook = nullptr; }

// Preloaded into every process of a benchmark run of aligncluster-mpi (it changes
// nothing the tool does): times the Allreduce that chooses each merge's pair (from its
// start to the test that finds it done) and the barrier after the first fill, and at MPI_Finalize appends one line per process to the
// file named by ALIGNCLUSTER_PROFILE:
//   rank merges seconds_in_choice fill_end_seconds last_choice_seconds peak_resident_kb
// with times counted from MPI_Init.
#include <fcntl.h>
#include <mpi.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double started = 0;
double fill_end = 0;
double last_choice = 0;
double in_choice = 0;
long merges = 0;

long peak_resident_kb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atol(line + 6);
    }
    std::fclose(status);
    return kb;
}

}  // namespace

extern "C" int MPI_Init_thread(int* argc, char*** argv, int required, int* provided) {
    const int result = PMPI_Init_thread(argc, argv, required, provided);
    started = PMPI_Wtime();
    return result;
}

// The run starts its collectives nonblocking and tests them until done: a choice is
// timed from its start to the test that finds it complete, and so is the first
// barrier, the one after the fill.
namespace {
MPI_Request pending_choice = MPI_REQUEST_NULL;
double choice_started = 0;
MPI_Request pending_fill_barrier = MPI_REQUEST_NULL;
bool fill_barrier_seen = false;
}  // namespace

extern "C" int MPI_Ibarrier(MPI_Comm comm, MPI_Request* request) {
    const int result = PMPI_Ibarrier(comm, request);
    if (!fill_barrier_seen) {
        fill_barrier_seen = true;
        pending_fill_barrier = *request;
    }
    return result;
}

extern "C" int MPI_Iallreduce(const void* sendbuf, void* recvbuf, int count, MPI_Datatype datatype, MPI_Op op,
                              MPI_Comm comm, MPI_Request* request) {
    const double t0 = PMPI_Wtime();
    const int result = PMPI_Iallreduce(sendbuf, recvbuf, count, datatype, op, comm, request);
    // The allocations are agreed on with MPI_MIN; the pair is chosen by the tool's own op.
    if (op != MPI_MIN) {
        pending_choice = *request;
        choice_started = t0;
    }
    return result;
}

extern "C" int MPI_Test(MPI_Request* request, int* flag, MPI_Status* status) {
    const MPI_Request tested = *request;
    const int result = PMPI_Test(request, flag, status);
    if (*flag && tested != MPI_REQUEST_NULL) {
        const double now = PMPI_Wtime();
        if (tested == pending_choice) {
            in_choice += now - choice_started;
            last_choice = now - started;
            ++merges;
            pending_choice = MPI_REQUEST_NULL;
        } else if (tested == pending_fill_barrier) {
            fill_end = now - started;
            pending_fill_barrier = MPI_REQUEST_NULL;
        }
    }
    return result;
}

extern "C" int MPI_Finalize() {
    int rank = 0;
    PMPI_Comm_rank(MPI_COMM_WORLD, &rank);
    const char* path = std::getenv("ALIGNCLUSTER_PROFILE");
    if (path != nullptr) {
        char line[256];
        const int length = std::snprintf(line, sizeof line, "%d %ld %.6f %.6f %.6f %ld\n", rank, merges,
                                         in_choice, fill_end, last_choice, peak_resident_kb());
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            if (::write(fd, line, static_cast<size_t>(length)) < 0) std::perror("profile");
            ::close(fd);
        }
    }
    return PMPI_Finalize();
}

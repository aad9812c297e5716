// Preloaded into every process of a benchmark run of aligncluster-mpi (it changes
// nothing the tool does): times the exchange of offers that chooses each merge's pair
// and the barrier after the first fill, and at MPI_Finalize appends one line per
// process to the file named by ALIGNCLUSTER_PROFILE:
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

// The run starts its collectives and the exchange of offers nonblocking and tests
// them until done: a choice is timed from its first receive to the test that finds all
// of its messages done, and the first barrier, the one after the fill, from its start.
namespace {
bool choice_pending = false;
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

// Only the exchange of offers receives point to point.
extern "C" int MPI_Irecv(void* buf, int count, MPI_Datatype datatype, int source, int tag, MPI_Comm comm,
                         MPI_Request* request) {
    if (!choice_pending) {
        choice_pending = true;
        choice_started = PMPI_Wtime();
    }
    return PMPI_Irecv(buf, count, datatype, source, tag, comm, request);
}

extern "C" int MPI_Testall(int count, MPI_Request requests[], int* flag, MPI_Status statuses[]) {
    const MPI_Request first = count > 0 ? requests[0] : MPI_REQUEST_NULL;
    const int result = PMPI_Testall(count, requests, flag, statuses);
    if (!*flag) return result;
    const double now = PMPI_Wtime();
    if (choice_pending && count > 1) {
        in_choice += now - choice_started;
        last_choice = now - started;
        ++merges;
        choice_pending = false;
    } else if (count == 1 && first != MPI_REQUEST_NULL && first == pending_fill_barrier) {
        fill_end = now - started;
        pending_fill_barrier = MPI_REQUEST_NULL;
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

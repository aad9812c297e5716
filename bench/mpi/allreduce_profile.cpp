// Preloaded into every process of a benchmark run of aligncluster-mpi (it changes
// nothing the tool does): times the Allreduce that chooses each merge's pair and the
// barrier after the first fill, and at MPI_Finalize appends one line per process to the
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

extern "C" int MPI_Barrier(MPI_Comm comm) {
    const int result = PMPI_Barrier(comm);
    fill_end = PMPI_Wtime() - started;
    return result;
}

extern "C" int MPI_Allreduce(const void* sendbuf, void* recvbuf, int count, MPI_Datatype datatype,
                             MPI_Op op, MPI_Comm comm) {
    // The allocations are agreed on with MPI_MIN; the pair is chosen by the tool's own op.
    if (op == MPI_MIN) return PMPI_Allreduce(sendbuf, recvbuf, count, datatype, op, comm);
    const double t0 = PMPI_Wtime();
    const int result = PMPI_Allreduce(sendbuf, recvbuf, count, datatype, op, comm);
    const double t1 = PMPI_Wtime();
    in_choice += t1 - t0;
    last_choice = t1 - started;
    ++merges;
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

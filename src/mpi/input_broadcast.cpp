#include "mpi/input_broadcast.h"

#include <mpi.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "mpi/process_group.h"

ssize_t read_broadcast_block(char* block, size_t capacity) {
    // The block's length (or -1) and the errno of a failed read.
    int64_t header[2] = {0, 0};
    if (group_rank() == 0) {
        const ssize_t got = ::read(STDIN_FILENO, block, capacity);
        header[0] = got;
        header[1] = got < 0 ? errno : 0;
    }
    MPI_Bcast(header, 2, MPI_INT64_T, 0, MPI_COMM_WORLD);
    if (header[0] > 0) {
        MPI_Bcast(block, static_cast<int>(header[0]), MPI_CHAR, 0, MPI_COMM_WORLD);
    }
    if (header[0] < 0) errno = static_cast<int>(header[1]);
    return static_cast<ssize_t>(header[0]);
}

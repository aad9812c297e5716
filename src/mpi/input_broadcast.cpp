#include "mpi/input_broadcast.h"

#include <mpi.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "core/fatal.h"
#include "mpi/process_group.h"
#include "mpi/waiting.h"

namespace {

bool reading = true;

// What process 0 sends before each block and at the end: the block's length (or -1)
// and the errno of a failed read; or word that process 0 has failed.
struct BlockHeader {
    int64_t length = 0;
    int64_t error = 0;
};
constexpr int64_t PROCESS_0_FAILED = INT64_MIN;

void broadcast(void* data, int count, MPI_Datatype type) {
    MPI_Request request;
    MPI_Ibcast(data, count, type, 0, MPI_COMM_WORLD, &request);
    wait_for(request);
}

BlockHeader broadcast_header(BlockHeader header) {
    broadcast(&header, 2, MPI_INT64_T);
    // Process 0 has written its message; the others end without one.
    if (header.length == PROCESS_0_FAILED && group_rank() != 0) fatal_exit();
    return header;
}

}  // namespace

ssize_t read_broadcast_block(char* block, size_t capacity) {
    BlockHeader header;
    if (group_rank() == 0) {
        const ssize_t got = ::read(STDIN_FILENO, block, capacity);
        header.length = got;
        header.error = got < 0 ? errno : 0;
    }
    header = broadcast_header(header);
    if (header.length > 0) {
        broadcast(block, static_cast<int>(header.length), MPI_CHAR);
    }
    if (header.length < 0) errno = static_cast<int>(header.error);
    return static_cast<ssize_t>(header.length);
}

void end_broadcast_reading() {
    broadcast_header(BlockHeader{});
    reading = false;
}

bool broadcast_reading() { return reading; }

bool broadcast_reading_failure() {
    reading = false;
    BlockHeader header{PROCESS_0_FAILED, 0};
    MPI_Request request;
    MPI_Ibcast(&header, 2, MPI_INT64_T, 0, MPI_COMM_WORLD, &request);
    // The others wait for it at once, unless an error of the input met later in the
    // same block has ended them first.
    return wait_at_most(request, 10.0);
}

// aligncluster-mpi: the same program with the clustering run spread over the processes
// of an MPI job. Process 0 reads standard input and broadcasts it, every process reads
// the same document and makes every merge, each scores its own share of the matrix's
// cells (every R-th cell of each row), and only process 0 writes standard output and
// the messages.
#include "app/program.h"
#include "input/document_input.h"
#include "mpi/distributed_compute.h"
#include "mpi/input_broadcast.h"
#include "mpi/process_group.h"

namespace {

void read_broadcast_input() {
    read_input_document(read_broadcast_block);
    end_broadcast_reading();
}

Sequence* cluster_in_group() {
    Sequence* root = compute_distributed();
    leave_replicated_phase();
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    start_process_group(&argc, &argv);
    const int status =
        run_program(argc, argv, ProgramSteps{read_broadcast_input, cluster_in_group, group_rank() == 0});
    end_process_group();
    return status;
}

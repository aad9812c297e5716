// aligncluster_phases: the tool itself, which then adds one line on standard error with
// the wall-clock and processor seconds of the all-pairs fill and of the merge loop of
// its run. bench/endtoend/ladder.py reads that line; the tool's own output is unchanged.
#include <cstdio>

#include "app/program.h"
#include "cluster/compute.h"

int main(int argc, char** argv) {
    const int status = run_program(argc, argv);
    const ComputePhases p = last_compute_phases();
    std::fprintf(stderr, "Phases: fill %.6f s wall %.6f s cpu, merges %.6f s wall %.6f s cpu\n",
                 p.fill_wall, p.fill_cpu, p.merge_wall, p.merge_cpu);
    return status;
}

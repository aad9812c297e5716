// The processes of a distributed run. Every process reads the same input, holds the
// same pools and makes every merge; only process 0 writes standard output and the
// messages. The errors of the input and of the run are met by all processes alike and
// end them together, each after MPI_Finalize, with exit status 1.
#pragma once

// MPI_Init with the main thread alone calling MPI, then the hooks: messages muted on
// every process but 0, its standard output sent nowhere, allocations agreed on, and
// fatal errors ending the processes together.
void start_process_group(int* argc, char*** argv);
// MPI_Finalize.
void end_process_group();

int group_rank();
int group_size();

// Past the clustering run: process 0 alone writes the result, so allocations are no
// longer agreed on.
void leave_replicated_phase();

// Process 0's standard output under Open MPI's mpirun. There it is a pipe to the
// launcher, which copies it to its own standard output and drops whatever that cannot
// take: a full device or a closed output would pass unseen, the job ending with status
// 0 and no result. So process 0, when the launcher is its parent on this machine,
// takes the launcher's own standard output and writes to it directly, meeting every
// failure of it as the single-process tool does.
#pragma once

// Called once by process 0 before anything is written; elsewhere, or when the launcher
// cannot be reached, standard output stays as the launcher gave it.
void take_launcher_standard_output();

// The whole program, shared by the entry points: the tool and the reference tool
// differ only in the paths they choose before it runs.
#pragma once

// Reads the command line and the input document, runs the clustering and writes the
// result document; returns the exit status (bad input ends the process earlier).
int run_program(int argc, char** argv);

// The whole program, shared by the entry points: the tool and the reference tool
// differ only in the paths they choose before it runs.
#pragma once

#include "core/records.h"

// How the steps that differ between the single-process tool and a run spread over
// several processes are taken: reading the input document, the clustering run, and
// whether this process writes the result document.
struct ProgramSteps {
    void (*read_input)();
    Sequence* (*cluster)();
    bool writes_result;
};
// The single-process tool's: standard input, compute(), the result written.
ProgramSteps single_process_steps();

// Reads the command line and the input document, runs the clustering and writes the
// result document; returns the exit status (bad input ends the process earlier).
int run_program(int argc, char** argv, const ProgramSteps& steps = single_process_steps());

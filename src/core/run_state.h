// Everything the tool keeps in the process from one run to the next, and the one reset
// that gives a harness running the tool many times in one process (the Python module)
// a fresh run. Each piece registers its reset in the file that holds it, with one line
// beside its definition:
//
//     const bool registered = register_run_state("core/notes: notes_wanted", [] { notes_wanted = true; });
//
// so that a file that adds state adds its reset next to it, and reset_run_state()
// knows every piece without a list kept elsewhere. What is kept, by file:
//   core/state           the settings, counters, pools and slot table
//   core/notes           notes_wanted (--quiet)
//   core/fatal           the hooks stderr_sink, fatal_exit_hook, allocation_agreement_hook
//   core/stdout_buffer   standard output's pending bytes, stdout_sink, stdout_failure_hook
//                        and the file it was redirected to (-o)
//   core/file_replacement  the output file being written (the side tools')
//   core/run_stop        the stop request of an in-process run: not reset, its harness
//                        clears it around each run
//   input/reader_state   the reader's place in the document
//   cluster/compute      the switches RowBestMode and UpdateSharing, the last phase times
//   cluster/run_steps    the switch SubtreePlacement
//   compare/instruction_set  the instruction set the searches run
//   merge/alignment, merge/mirroring   the subtree walks' stacks (2 * MAX_SEQUENCES
//                        entries each, too large for a thread's stack)
//   merge/deferred_placement  the merges recorded for the one resolve after the last
//   compare/*            per-thread scratch of the searches: buffers that every use
//                        writes before it reads, and a cache of prepared tracks that
//                        compares the values it was made from. They need no reset and
//                        register a null one, to be listed with the rest.
//   compare/fft_correlation  the transforms' plans, made once for the process and valid
//                        for every run.
// Nothing else lives at namespace scope or in a function's static variables.
#pragma once

#include <string>
#include <vector>

// Registers a piece of kept state under a name ("folder/file: what") with the function
// that puts it back as it was at the start of the process (nullptr: nothing to put
// back). Returns true, so that a namespace-scope constant can hold the registration.
// Called during static initialisation.
bool register_run_state(const char* name, void (*reset)());

// Puts every registered piece back: settings to their defaults, pools released, hooks
// unset, switches to their defaults, pending output dropped. Not while a run is going.
void reset_run_state();

// The names registered, in the order of registration (which follows the link order).
std::vector<std::string> run_state_names();

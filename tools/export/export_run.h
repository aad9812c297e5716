// The run of aligncluster-export from its command line to its exit status, apart from
// main so that a harness can drive it in-process (a fatal error then leaves through
// fatal_exit_hook; the document it opened is closed on the way out).
#pragma once

int run_export(int argc, char** argv);

// The run of aligncluster-import from its command line to its exit status, apart from
// main so that a harness can drive it in-process (a fatal error then leaves through
// fatal_exit_hook; every file it opened is closed on the way out).
#pragma once

int run_import(int argc, char** argv);

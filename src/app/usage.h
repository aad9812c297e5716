// The informational options of the command line (--help, -h, --version).
#pragma once

// If the first argument asks for usage or the version, prints it on standard output
// and returns true; the caller then exits with status 0. Every other argument keeps its
// meaning as a count.
bool handle_info_option(int argc, char** argv);

// The usage of the command line: the line that errors of the command line end with,
// and the texts of --help and --version.
#pragma once

// "Usage: aligncluster ...", the first line of --help, with its newline.
extern const char* const USAGE_LINE;

// Prints the usage (--help) or the version on standard output; a full or closed
// standard output is an error.
void print_help();
void print_version();

// The command line of the tool: the options, the input document's file and the two
// optional counts.
#pragma once

#include <cstdint>

struct CommandLine {
    bool quiet = false;
    bool help = false;     // --help or -h
    bool version = false;  // --version
    // --exact-numbers: the result's floating-point numbers in the shortest form that
    // reads back to the same value, instead of six decimals.
    bool exact_numbers = false;
    // The result document's file (-o, --output), or null for standard output.
    const char* output_path = nullptr;
    // The input document's file, or null for standard input.
    const char* input_path = nullptr;
    // The numbers among the arguments, as decimal counts: with one or more the first
    // is sequencecount's starting value, with exactly two the second is trackcount's.
    int count_arguments = 0;
    int32_t counts[2] = {0, 0};
};

// Reads the arguments after the program name. A number (an optional sign and decimal
// digits, nothing else) is a count; an argument that begins with '-' and is not a
// number is an option; any other argument names the input document, and "-" stands
// for standard input. An unknown option, a missing file name, a second input document
// or a second output file ends the process with a message and the usage line.
CommandLine parse_command_line(int argc, char** argv);

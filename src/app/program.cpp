// The life of the process: command-line counts, reading the input document, the timed
// clustering run, the result document, exit status.
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/program.h"
#include "app/usage.h"
#include "cluster/compute.h"
#include "core/fatal.h"
#include "core/notes.h"
#include "core/state.h"
#include "core/stdout_buffer.h"
#include "input/document_input.h"
#include "output/result_writer.h"

namespace {

// Leading white space, an optional sign and the digits that follow; anything else
// ends the number, and text without digits is 0. Never an error. Like the document's
// counts, the value keeps the low 32 bits of the number written, however long:
// arithmetic modulo 2^32 keeps them exactly.
int32_t decimal_argument(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The counts are only starting values: the document's keys overwrite them, and only
// those keys allocate the pools.
void read_command_line(int argc, char** argv) {
    if (argc >= 2) sequencecount = decimal_argument(argv[1]);
    if (argc == 3) trackcount = decimal_argument(argv[2]);
}

// --quiet as the first argument silences the informational lines and is then taken off
// the command line: what follows it means what it would mean without it (the counts
// come from the next two arguments).
void take_quiet_option(int& argc, char**& argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--quiet") == 0) {
        notes_wanted = false;
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
}

int64_t wall_clock_microseconds() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t{tv.tv_sec} * 1000000 + tv.tv_usec;
}

}  // namespace

ProgramSteps single_process_steps() {
    return ProgramSteps{[] { read_input_document(); }, compute, true};
}

int run_program(int argc, char** argv, const ProgramSteps& steps) {
    // A closed pipe on standard output then shows as a write error with its message,
    // for the usage as for the result document.
    std::signal(SIGPIPE, SIG_IGN);
    take_quiet_option(argc, argv);
    if (handle_info_option(argc, argv)) {
        stdout_buffer_flush();
        return 0;
    }
    read_command_line(argc, argv);
    // Someone who typed the command alone would otherwise face a silent wait.
    if (notes_wanted && isatty(STDIN_FILENO)) {
        report("aligncluster: reading the input document from standard input (Ctrl-D ends it; see --help)\n");
    }
    steps.read_input();

    // The processing time covers the clustering run only.
    const int64_t t0 = wall_clock_microseconds();
    steps.cluster();
    const int64_t t1 = wall_clock_microseconds();
    note("Processing time: %f (ms)\n",
         static_cast<double>(static_cast<uint64_t>(t1 - t0)) / 1000.0);

    if (steps.writes_result) {
        output_json();
        stdout_buffer_flush();
    }
    std::free(sequence_mem);
    std::free(track_mem);
    return 0;
}

// The life of the process: the command line, reading the input document, the timed
// clustering run, the result document, exit status.
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "app/command_line.h"
#include "app/named_files.h"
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
    const CommandLine line = parse_command_line(argc, argv);
    if (line.quiet) notes_wanted = false;
    if (line.help || line.version) {
        line.help ? print_help() : print_version();
        return 0;
    }
    // The counts are only starting values: the document's keys overwrite them, and only
    // those keys allocate the pools.
    if (line.count_arguments >= 1) sequencecount = line.counts[0];
    if (line.count_arguments == 2) trackcount = line.counts[1];
    open_named_files(line, steps.writes_result);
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
        output_json(line.exact_numbers ? NumberFormat::exact : NumberFormat::six_decimals);
        stdout_buffer_flush();
        finish_result_file();
    }
    std::free(sequence_mem);
    std::free(track_mem);
    return 0;
}

/*
 * Puts the files named on the command line in the place of the standard streams.
 * open_named_files() moves the input file onto descriptor 0 and sends buffered output to a
 * replacement file, which finish_result_file() completes once the result is written. With several
 * processes, only those told to open files do so, but all of them join the agreement on failure.
 */
#include "app/named_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/fatal.h"
#include "core/file_replacement.h"
#include "core/stdout_buffer.h"

namespace {

const char* result_path = nullptr;
// Stays -1 where no result file was opened, which makes finish_result_file() do nothing.
int result_descriptor = -1;

// Every process of a run over several processes takes part, so that all end together
// when the one that opened the file failed.
bool any_process_failed(bool failed) {
    return allocation_agreement_hook != nullptr ? allocation_agreement_hook(failed) : failed;
}

// A null path and "-" both keep the standard stream, for output as well as input.
bool names_a_file(const char* path) { return path != nullptr && std::strcmp(path, "-") != 0; }

// The errno of the failure, or 0 once the file is standard input.
int open_as_standard_input(const char* path) {
    const int descriptor = ::open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    struct stat status;
    int failure = 0;
    if (::fstat(descriptor, &status) != 0) {
        failure = errno;
    } else if (S_ISDIR(status.st_mode)) {
        // Opening a directory read-only succeeds, so it has to be turned into an error here.
        failure = EISDIR;
    } else if (::dup2(descriptor, STDIN_FILENO) < 0) {
        failure = errno;
    }
    ::close(descriptor);
    return failure;
}

}  // namespace

void open_named_files(const CommandLine& line, bool opens_files) {
    if (names_a_file(line.input_path)) {
        // A process that opens nothing reports 0 but still takes part in the agreement.
        const int failure = opens_files ? open_as_standard_input(line.input_path) : 0;
        if (any_process_failed(failure != 0)) {
            fatal("Error: cannot open %s: %s\n", line.input_path, std::strerror(failure));
        }
    }
    if (names_a_file(line.output_path)) {
        const int descriptor = opens_files ? begin_file_replacement(line.output_path) : 0;
        // errno is saved at once, before the agreement can overwrite it.
        const int failure = descriptor < 0 ? errno : 0;
        if (any_process_failed(failure != 0)) {
            fatal("Error: cannot create %s: %s\n", line.output_path, std::strerror(failure));
        }
        if (opens_files) {
            result_path = line.output_path;
            result_descriptor = descriptor;
            stdout_buffer_redirect(descriptor, result_path);
        }
    }
}

void finish_result_file() {
    if (result_descriptor < 0) return;
    const int failure = finish_file_replacement();
    if (failure != 0) fatal("Error writing %s: %s\n", result_path, std::strerror(failure));
    if (::close(result_descriptor) != 0) fatal("Error writing %s: %s\n", result_path, std::strerror(errno));
    result_descriptor = -1;
}

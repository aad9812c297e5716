/*
 * Routes a tool's output to standard output or to a replacement file, and turns a failure into one
 * fatal message. The constructor picks the stream, the put calls write into it unchecked, and
 * finish() comes last because only there is the stream's error flag examined. The number
 * formatters work apart from this, in a buffer the caller owns.
 */
#include "output_file.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>

#include "core/fatal.h"
#include "core/file_replacement.h"

OutputFile::OutputFile(const std::string& path)
    : name_(path.empty() || path == "-" ? "standard output" : path), is_stdout_(path.empty() || path == "-") {
    // A closed pipe then shows as a write error with its message, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    file_ = stdout;
    if (!is_stdout_) {
        const int descriptor = begin_file_replacement(path.c_str());
        file_ = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    }
    if (file_ == nullptr) fatal("Error: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    static char buffer[1 << 16];
    if (is_stdout_) std::setvbuf(file_, buffer, _IOFBF, sizeof buffer);
}

void OutputFile::finish() {
    // A failed write leaves errno set; a later successful call does not clear it.
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
        fatal("Error writing %s: %s\n", name_.c_str(), std::strerror(errno));
    }
    if (is_stdout_) return;
    // The flush comes first so that no bytes wait in the stdio buffer when the file takes its
    // place. The result is itself an error number, not errno.
    const int failure = finish_file_replacement();
    if (failure != 0) fatal("Error writing %s: %s\n", name_.c_str(), std::strerror(failure));
    if (std::fclose(file_) != 0) fatal("Error writing %s: %s\n", name_.c_str(), std::strerror(errno));
}

void note_terminal_input(const char* tool, const char* what) {
    if (isatty(STDIN_FILENO)) report("%s: reading %s from standard input (Ctrl-D ends it; see --help)\n", tool, what);
}

namespace {

template <typename Number>
std::string_view shortest(Number value, char (&buffer)[32]) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // The overload for float matters: 0.1f gives "0.1", while the same value widened to double
    // would give "0.10000000149011612".
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, static_cast<size_t>(r.ptr - buffer)};
}

}  // namespace

std::string_view shortest_float(float value, char (&buffer)[32]) { return shortest(value, buffer); }
std::string_view shortest_double(double value, char (&buffer)[32]) { return shortest(value, buffer); }

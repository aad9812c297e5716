#include "core/fatal.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file_replacement.h"
#include "core/run_state.h"
#include "core/stdout_buffer.h"

void (*fatal_exit_hook)() = nullptr;
void (*stderr_sink)(const char* text, size_t length) = nullptr;
bool (*allocation_agreement_hook)(bool failed) = nullptr;

namespace {

[[maybe_unused]] const bool registered = register_run_state("core/fatal: the message and exit hooks", [] {
    fatal_exit_hook = nullptr;
    stderr_sink = nullptr;
    allocation_agreement_hook = nullptr;
});

void write_all_to_stderr(const char* text, size_t length) {
    if (stderr_sink != nullptr) {
        stderr_sink(text, length);
        return;
    }
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0) return;  // nowhere left to report to
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// A message longer than the line on the stack (a long file name in it) is formatted
// again into memory of its size; where none is left (the message may report just
// that), it is cut at the start of a character and still ends its line.
void vreport(const char* format, va_list args) {
    char line[1024];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(length) < sizeof line) {
        va_end(again);
        write_all_to_stderr(line, static_cast<size_t>(length));
        return;
    }
    if (char* whole = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1))) {
        std::vsnprintf(whole, static_cast<size_t>(length) + 1, format, again);
        va_end(again);
        write_all_to_stderr(whole, static_cast<size_t>(length));
        std::free(whole);
        return;
    }
    va_end(again);
    constexpr char ending[] = "...\n";
    size_t cut = sizeof line - sizeof ending;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    std::memcpy(line + cut, ending, sizeof ending - 1);
    write_all_to_stderr(line, cut + sizeof ending - 1);
}

}  // namespace

void report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
}

void fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vreport(format, args);
    va_end(args);
    fatal_exit();
}

void fatal_exit() {
    // An output file half written never takes the place of the one it was to replace.
    abandon_file_replacement();
    if (fatal_exit_hook != nullptr) {
        fatal_exit_hook();
    }
    stdout_buffer_flush_quietly();
    std::_Exit(1);
}

int64_t request_bytes(int64_t count, size_t record_size) {
    return static_cast<int64_t>(static_cast<uint64_t>(count) * static_cast<uint64_t>(record_size));
}

void* allocate_zeroed_or_die(int64_t bytes, const char* what) {
    void* memory = nullptr;
    if (bytes >= 0) {
        // calloc(0) may return null; a request of no bytes is never a failure.
        memory = std::calloc(bytes == 0 ? 1 : static_cast<size_t>(bytes), 1);
    }
    const bool failed = memory == nullptr;
    if (allocation_agreement_hook != nullptr ? allocation_agreement_hook(failed) : failed) {
        fatal("Error allocating %zu bytes for %s!\n", static_cast<size_t>(bytes), what);
    }
    return memory;
}

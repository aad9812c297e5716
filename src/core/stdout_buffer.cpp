/*
 * Gathers output bytes in one fixed buffer and passes them on when it is full or flushed, to
 * stdout_sink if set, otherwise to the target descriptor. stdout_write fills the buffer and drains
 * it as needed. A failed drain ends the run through fatal(), while the quiet flush ignores the
 * failure, since fatal_exit() itself calls it.
 */
#include "core/stdout_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/fatal.h"
#include "core/run_state.h"

void (*stdout_sink)(const char* bytes, size_t length) = nullptr;
void (*stdout_failure_hook)() = nullptr;

namespace stdout_buffer_detail {
char data[CAPACITY];
size_t used = 0;
int target_descriptor = STDOUT_FILENO;
const char* target_name = "standard output";

namespace {

// Writes everything pending; returns 0 on success or the errno of the failure.
int write_pending() {
    if (stdout_sink != nullptr) {
        stdout_sink(data, used);
        used = 0;
        return 0;
    }
    size_t done = 0;
    while (done < used) {
        const ssize_t written = ::write(target_descriptor, data + done, used - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int failure = errno;
            // Dropping the bytes keeps the quiet flush inside fatal_exit() from trying the same
            // failed write again.
            used = 0;
            return failure;
        }
        done += static_cast<size_t>(written);
    }
    used = 0;
    return 0;
}
}  // namespace

void drain() {
    const int failure = write_pending();
    if (failure != 0) {
        if (stdout_failure_hook != nullptr) stdout_failure_hook();
        fatal("Error writing %s: %s\n", target_name, std::strerror(failure));
    }
}

void flush_quietly() { write_pending(); }
}  // namespace stdout_buffer_detail

// Bytes still pending go to the new descriptor. The name is kept as a pointer, so its text must
// outlive the redirection.
void stdout_buffer_redirect(int descriptor, const char* name) {
    stdout_buffer_detail::target_descriptor = descriptor;
    stdout_buffer_detail::target_name = name;
}

void stdout_write(const char* bytes, size_t length) {
    using namespace stdout_buffer_detail;
    while (length > 0) {
        // Drains only when more bytes wait: with 10 bytes of room, a write of 10 fills the buffer
        // and stays pending, while a write of 25 copies 10, drains, then goes on.
        if (used == CAPACITY) drain();
        const size_t room = CAPACITY - used;
        const size_t chunk = length < room ? length : room;
        std::memcpy(data + used, bytes, chunk);
        used += chunk;
        bytes += chunk;
        length -= chunk;
    }
}

void stdout_buffer_flush() { stdout_buffer_detail::drain(); }

void stdout_buffer_flush_quietly() { stdout_buffer_detail::flush_quietly(); }

void stdout_buffer_discard() { stdout_buffer_detail::used = 0; }

namespace {
[[maybe_unused]] const bool registered = register_run_state(
    "core/stdout_buffer: pending bytes, stdout_sink, stdout_failure_hook, the output it was redirected to", [] {
        stdout_buffer_discard();
        stdout_sink = nullptr;
        stdout_failure_hook = nullptr;
        stdout_buffer_redirect(STDOUT_FILENO, "standard output");
    });
}  // namespace

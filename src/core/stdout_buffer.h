// Standard output goes through one large buffer: the result document can reach
// hundreds of megabytes, and the reader's "null" lines must stand before it.
#pragma once

#include <cstddef>

// Appends bytes to standard output.
void stdout_write(const char* bytes, size_t length);
inline void stdout_write_char(char c);

// Sends the bytes to `descriptor` from now on instead of standard output; `name` (kept,
// not copied) is what the message of a failed write names.
void stdout_buffer_redirect(int descriptor, const char* name);

// Writes out everything appended so far. If standard output cannot take every byte,
// reports "Error writing standard output: <reason>" (or the name given to
// stdout_buffer_redirect) and ends with exit status 1.
void stdout_buffer_flush();

// Writes out what is pending and ignores failures; for the fatal path.
void stdout_buffer_flush_quietly();

// Drops anything pending without writing it (for harnesses that run many times).
void stdout_buffer_discard();

// A harness that runs the tool in-process sets this to take the bytes that would go
// to standard output (it must not fail). Unset, they go to file descriptor 1.
extern void (*stdout_sink)(const char* bytes, size_t length);

// A run of several processes sets this: a failed write of standard output is met by
// the writing process alone, which then must not leave the others waiting. Called just
// before the failure's message and the fatal end.
extern void (*stdout_failure_hook)();

namespace stdout_buffer_detail {
constexpr size_t CAPACITY = size_t{1} << 20;
extern char data[CAPACITY];
extern size_t used;
// Where drain() writes, and the name its message gives it: standard output unless
// stdout_buffer_redirect chose a file.
extern int target_descriptor;
extern const char* target_name;
void drain();
}  // namespace stdout_buffer_detail

inline void stdout_write_char(char c) {
    using namespace stdout_buffer_detail;
    if (used == CAPACITY) drain();
    data[used++] = c;
}

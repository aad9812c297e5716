// Messages on standard error and the fatal end of the process.
// Every message is formatted first and written with one write, so that lines from
// different threads never interleave.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes one formatted message to standard error.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A harness that runs the tool in-process sets this to take each message instead of
// standard error. It is called from the scoring threads too, so it must be thread-safe.
extern void (*stderr_sink)(const char* text, size_t length);

// Writes the message and ends the process with exit status 1.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process with exit status 1. Lines already written to standard output (the
// reader's "null" lines) are flushed first; no result document is written. An output
// file being written under a temporary name (core/file_replacement.h) is removed.
[[noreturn]] void fatal_exit();

// A harness that runs the tool many times in one process sets this to a function that
// leaves the run (it must not return). Unset, fatal_exit ends the process.
extern void (*fatal_exit_hook)();

// A run spread over several processes, which all read the same input and make the same
// allocations in the same order, sets this: every process calls it at each allocation
// with whether its own failed, and it returns whether any failed. Then exactly one
// process reports (the hook points the others' stderr_sink nowhere) and all end.
extern bool (*allocation_agreement_hook)(bool failed);

// The byte count of a request for `count` records of `record_size` bytes, as a signed
// 64-bit product that wraps like the machine's: a negative count yields a size that
// no allocation can satisfy.
int64_t request_bytes(int64_t count, size_t record_size);

// calloc of `bytes` (a request_bytes() result), or the message
// "Error allocating %zu bytes for <what>!" and exit status 1.
void* allocate_zeroed_or_die(int64_t bytes, const char* what);

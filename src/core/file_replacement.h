// An output file that takes the place of its target only once it is complete. The bytes
// go to a temporary file beside the target (the same directory, so that the final
// rename is atomic), created under a fresh name that no other file holds; when all is
// written, the temporary is renamed over the target. Until then the target stays as it
// was, and a fatal error (fatal_exit) or a signal that ends the process (SIGINT,
// SIGTERM, SIGHUP) removes the temporary. Each tool writes one output
// file, so one replacement is pending at a time.
#pragma once

// Starts writing `target` and returns the descriptor to write to, or -1 with errno set
// (nothing is then pending). A target that exists and is not a regular file (a
// terminal, /dev/null, a pipe) cannot be replaced and is written directly. A symbolic
// link is followed: the file it names is replaced, the link stays.
int begin_file_replacement(const char* target);

// Makes the written bytes durable and renames the temporary over the target; returns
// 0, or the errno of the failure, the temporary then removed and the target untouched.
// The caller still closes the descriptor.
int finish_file_replacement();

// Removes the pending temporary, if any, and forgets it. The fatal path and the signal
// handler call it; it allocates nothing and makes one system call.
void abandon_file_replacement();

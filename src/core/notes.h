// The run's informational lines on standard error: the counts, the progress and the
// processing time. --quiet silences them; warnings and errors are never silenced.
#pragma once

// False once the command line asked for a quiet run.
extern bool notes_wanted;

// Writes one formatted informational line to standard error, unless silenced.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));

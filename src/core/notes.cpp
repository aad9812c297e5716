/*
 * Formats one informational line, cut to 1023 characters, and passes it to report() as the
 * argument of "%s", so percent signs in the text are not interpreted again.
 */
#include "core/notes.h"

#include <cstdarg>
#include <cstdio>

#include "core/fatal.h"
#include "core/run_state.h"

bool notes_wanted = true;

namespace {
[[maybe_unused]] const bool registered =
    register_run_state("core/notes: notes_wanted", [] { notes_wanted = true; });
}  // namespace

void note(const char* format, ...) {
    if (!notes_wanted) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length >= 0) report("%s", line);
}

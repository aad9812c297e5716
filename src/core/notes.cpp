#include "core/notes.h"

#include <cstdarg>
#include <cstdio>

#include "core/fatal.h"

bool notes_wanted = true;

void note(const char* format, ...) {
    if (!notes_wanted) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length >= 0) report("%s", line);
}

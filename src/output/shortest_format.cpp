/*
 * Leaves the digits to std::to_chars, except for negative zero.
 */
#include "output/shortest_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

size_t format_shortest(float value, char* out) {
    // -0.0f compares equal to 0.0f, so signbit tells them apart.
    if (value == 0.0f && std::signbit(value)) {
        std::memcpy(out, "-0.0", 4);
        return 4;
    }
    const std::to_chars_result written = std::to_chars(out, out + SHORTEST_FLOAT_MAX_BYTES, value);
    return static_cast<size_t>(written.ptr - out);
}

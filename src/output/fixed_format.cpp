#include "output/fixed_format.h"

#include <charconv>

// std::to_chars in fixed format rounds the exact binary value to six decimals, ties to
// even, as glibc's printf does in the default rounding mode.
size_t format_fixed6(double value, char* out) {
    const auto result = std::to_chars(out, out + FIXED6_MAX_BYTES, value, std::chars_format::fixed, 6);
    return static_cast<size_t>(result.ptr - out);
}

size_t format_int(int32_t value, char* out) {
    const auto result = std::to_chars(out, out + 11, value);
    return static_cast<size_t>(result.ptr - out);
}

// Numbers in the exact text of printf's "%d" and "%f", several times faster.
#pragma once

#include <cstddef>
#include <cstdint>

// Longest "%f" text of a float widened to double: sign, 39 digits, point, 6 decimals.
constexpr size_t FIXED6_MAX_BYTES = 48;

// Writes the text of "%f" (six decimals, no exponent) of `value` into `out` and returns
// its length. The value must be finite.
size_t format_fixed6(double value, char* out);

// Writes the "%d" text of `value` into `out` (at least 11 bytes) and returns its length.
size_t format_int(int32_t value, char* out);

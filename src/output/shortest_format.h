// Numbers in the shortest text that reads back to the same single-precision value.
#pragma once

#include <cstddef>

// Room for the text of any float: the scientific form takes at most 15 bytes (sign, 9
// digits, point, "e-38"), and the fixed form is written only when it is no longer.
constexpr size_t SHORTEST_FLOAT_MAX_BYTES = 24;

// Writes the shortest decimal text that a correctly rounding reader turns back into
// exactly `value` (std::to_chars), as a JSON number, into `out` and returns its length:
// "0.1", "2", "1e-07", "3.4028235e+38". Negative zero is "-0.0", since "-0" is read as
// the integer 0, whose sign is gone. The value must be finite.
size_t format_shortest(float value, char* out);

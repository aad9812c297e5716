// Pieces of the result document, appended to standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/stdout_buffer.h"
#include "output/fixed_format.h"
#include "output/shortest_format.h"

inline void emit_literal(const char* text) { stdout_write(text, std::strlen(text)); }

// "%d".
void emit_int(int32_t value);

// How the floating-point numbers of a document are written: six_decimals is "%f" of the
// value widened to double, the stable format; exact is the shortest text that reads
// back to the same single-precision value, for profiles on a scale that six decimals
// would round away.
enum class NumberFormat { six_decimals, exact };

// Room for the JSON text of any float in either format.
constexpr size_t JSON_FLOAT_MAX_BYTES =
    FIXED6_MAX_BYTES > SHORTEST_FLOAT_MAX_BYTES ? FIXED6_MAX_BYTES : SHORTEST_FLOAT_MAX_BYTES;

// Writes the value in the format into `out` and returns its length; `null` for a value
// that is not finite, which has no JSON number form.
size_t format_json_float(float value, NumberFormat format, char* out);

// The value as format_json_float writes it.
void emit_float(float value, NumberFormat format = NumberFormat::six_decimals);

// The contents of a JSON string (without the quotes) for a stored text field, always
// valid UTF-8: the quotation mark, the backslash and the control characters are escaped,
// well-formed UTF-8 characters are written as stored, the three-byte form of a surrogate
// as its \u escape (lower-case hex, read back as the same code unit), and every other
// byte of 0x80 and above as U+FFFD.
void emit_string_contents(const char* field, int capacity);

// The conversions the key tables apply to the numbers of the input document.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <system_error>

// The integer's low 32 bits as a signed 32-bit value.
inline int32_t low_32_bits(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// The integer's low 8 bits as an unsigned 8-bit value.
inline uint8_t low_8_bits(int64_t value) {
    return static_cast<uint8_t>(static_cast<uint64_t>(value));
}

// The nearest single-precision value.
inline float as_f32(int64_t value) { return static_cast<float>(value); }

// The decimal number the text (a JSON number, zero-terminated after `length` bytes)
// spells, rounded once to the nearest single-precision value: overflow gives
// +-infinity, underflow zero or a subnormal, as strtof does. Going through double
// first would round twice. from_chars rounds correctly too and is much faster; it
// leaves out-of-range results to strtof. The locale is never changed, so the decimal
// separator is the point.
inline float read_f32(const char* text, size_t length) {
    float value = 0.0f;
    const auto result = std::from_chars(text, text + length, value);
    if (result.ec == std::errc{} && result.ptr == text + length) return value;
    return std::strtof(text, nullptr);
}

// The conversions the key tables apply to the numbers of the input document.
#pragma once

#include <bit>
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

namespace number_conversions_detail {

constexpr uint64_t F32_EXACT_INTEGER_LIMIT = uint64_t{1} << 24;
constexpr uint64_t F64_EXACT_INTEGER_LIMIT = uint64_t{1} << 53;

// Every power of ten up to 10^10 is exact in single precision (5^10 < 2^24), up to
// 10^22 in double precision (5^22 < 2^53).
constexpr float F32_POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr double F64_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The bits below a float's 24 in a double's 53 when the double lies exactly halfway
// between two neighbouring normal floats.
constexpr uint64_t F32_MIDPOINT_MASK = (uint64_t{1} << 29) - 1;
constexpr uint64_t F32_MIDPOINT_BITS = uint64_t{1} << 28;

// A decimal text split as [-]significand * 10^exponent; false when the text does not
// have the form of a JSON number or holds more than 19 significant digits.
struct DecimalParts {
    uint64_t significand = 0;
    int exponent = 0;
    bool negative = false;
};

inline bool split_decimal(const char* text, size_t length, DecimalParts& parts) {
    const char* at = text;
    const char* const end = text + length;
    if (at < end && *at == '-') {
        parts.negative = true;
        ++at;
    }
    uint64_t significand = 0;
    int significant_digits = 0;
    int exponent = 0;
    const char* const digits_from = at;
    for (; at < end && static_cast<unsigned>(*at - '0') < 10; ++at) {
        const unsigned digit = static_cast<unsigned>(*at - '0');
        significand = significand * 10 + digit;
        significant_digits += significant_digits != 0 || digit != 0;
    }
    if (at == digits_from) return false;
    if (at < end && *at == '.') {
        const char* const fraction_from = ++at;
        for (; at < end && static_cast<unsigned>(*at - '0') < 10; ++at) {
            const unsigned digit = static_cast<unsigned>(*at - '0');
            significand = significand * 10 + digit;
            significant_digits += significant_digits != 0 || digit != 0;
        }
        // A fraction this long is left to the general path; its length fits an int.
        if (at == fraction_from || at - fraction_from > 9999) return false;
        exponent = -static_cast<int>(at - fraction_from);
    }
    // Digits count from the first one that is not zero; beyond 19 the significand may
    // have wrapped (2^64 wraps to exactly 0).
    if (significant_digits > 19) return false;
    if (at < end && (*at == 'e' || *at == 'E')) {
        ++at;
        bool exponent_negative = false;
        if (at < end && (*at == '+' || *at == '-')) exponent_negative = *at++ == '-';
        const char* const exponent_from = at;
        int written = 0;
        for (; at < end && static_cast<unsigned>(*at - '0') < 10; ++at) {
            written = written * 10 + (*at - '0');
            if (written > 9999) return false;
        }
        if (at == exponent_from) return false;
        exponent += exponent_negative ? -written : written;
    }
    if (at != end) return false;
    parts.significand = significand;
    parts.exponent = exponent;
    return true;
}

// Clinger's fast path. When both the significand and the power of ten are exact in a
// format, one multiplication or division in it rounds the exact decimal value once,
// correctly. In single precision that is the whole answer. In double precision the
// answer is then rounded again to single precision, which is correct unless the double
// lies exactly halfway between two floats (the decimal itself may lie a little off the
// midpoint, on either side): those, and every other text, take the general path.
inline bool read_f32_exactly(const char* text, size_t length, float& value) {
    DecimalParts parts;
    if (!split_decimal(text, length, parts)) return false;
    const uint64_t m = parts.significand;
    const int k = parts.exponent;
    float magnitude;
    if (m == 0) {
        magnitude = 0.0f;
    } else if (m < F32_EXACT_INTEGER_LIMIT && k < 0 && k >= -10) {
        magnitude = static_cast<float>(m) / F32_POWERS_OF_TEN[-k];
    } else if (m <= F32_EXACT_INTEGER_LIMIT && k >= 0 && k <= 10 &&
               m * static_cast<uint64_t>(F32_POWERS_OF_TEN[k]) <= F32_EXACT_INTEGER_LIMIT) {
        magnitude = static_cast<float>(m * static_cast<uint64_t>(F32_POWERS_OF_TEN[k]));
    } else if (m < F64_EXACT_INTEGER_LIMIT && k >= -22 && k <= 22) {
        // Within these bounds the double lies between 1e-22 and 9e37, inside the range
        // of normal floats, where the midpoint test below is valid.
        const double wide = k < 0 ? static_cast<double>(m) / F64_POWERS_OF_TEN[-k]
                                  : static_cast<double>(m) * F64_POWERS_OF_TEN[k];
        const uint64_t bits = std::bit_cast<uint64_t>(wide);
        if ((bits & F32_MIDPOINT_MASK) == F32_MIDPOINT_BITS) return false;
        magnitude = static_cast<float>(wide);
    } else {
        return false;
    }
    value = parts.negative ? -magnitude : magnitude;
    return true;
}

}  // namespace number_conversions_detail

// The decimal number the text (a JSON number, zero-terminated after `length` bytes)
// spells, rounded once to the nearest single-precision value: overflow gives
// +-infinity, underflow zero or a subnormal, as strtof does. Going through double
// first would round twice. The exact fast path covers the numbers documents mostly
// hold; from_chars rounds correctly too and covers the rest but for out-of-range
// results, which it leaves to strtof. The locale is never changed, so the decimal
// separator is the point.
inline float read_f32(const char* text, size_t length) {
    float value = 0.0f;
    if (number_conversions_detail::read_f32_exactly(text, length, value)) return value;
    const auto result = std::from_chars(text, text + length, value);
    if (result.ec == std::errc{} && result.ptr == text + length) return value;
    return std::strtof(text, nullptr);
}

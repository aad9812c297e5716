#include "output/fixed_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr uint64_t MICROS_PER_UNIT = 1000000;
constexpr double EXACT_PATH_LIMIT = 0x1p40;
constexpr uint64_t DOUBLE_FRACTION_MASK = (uint64_t{1} << 52) - 1;
constexpr uint64_t DOUBLE_SIGN_BIT = uint64_t{1} << 63;
// 2^44 * 10^6 < 2^64.
constexpr uint64_t WIDEST_EXACT_SIGNIFICAND = uint64_t{1} << 44;

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// |value| * 10^6 rounded to an integer, ties to even, for |value| < 2^40; false when the
// significand is too wide for 64-bit integers (never for a float widened to double).
// The double is m * 2^e exactly, so m * 10^6 scaled by 2^e and rounded in integers is
// exact: the rounding printf applies to the binary value in the default rounding mode.
bool rounded_micros(uint64_t bits, uint64_t& micros) {
    const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t significand = bits & DOUBLE_FRACTION_MASK;
    int exponent = -1074;
    if (biased_exponent != 0) {
        significand |= DOUBLE_FRACTION_MASK + 1;
        exponent = biased_exponent - 1075;
    }
    if (significand == 0) {
        micros = 0;
        return true;
    }
    const int zero_bits = std::countr_zero(significand);
    significand >>= zero_bits;
    exponent += zero_bits;
    if (significand >= WIDEST_EXACT_SIGNIFICAND) return false;
    const uint64_t product = significand * MICROS_PER_UNIT;
    // Below 2^40 a non-negative exponent keeps the product below 2^60.
    if (exponent >= 0) {
        micros = product << exponent;
        return true;
    }
    const int shift = -exponent;
    if (shift >= 64) {
        // The product is below 2^64: at most half a unit, rounding to the even 0, unless
        // it is above half with a shift of exactly 64.
        micros = shift == 64 && product > (uint64_t{1} << 63) ? 1 : 0;
        return true;
    }
    const uint64_t quotient = product >> shift;
    const uint64_t remainder = product - (quotient << shift);
    const uint64_t half = uint64_t{1} << (shift - 1);
    const bool round_up = remainder > half || (remainder == half && (quotient & 1) != 0);
    micros = quotient + (round_up ? 1 : 0);
    return true;
}

}  // namespace

// Up to 2^40 the text comes from exact integers; beyond, std::to_chars in fixed format
// rounds the exact binary value to six decimals, ties to even, as glibc's printf does
// in the default rounding mode.
size_t format_fixed6(double value, char* out) {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    uint64_t micros = 0;
    if (!(std::fabs(value) < EXACT_PATH_LIMIT) || !rounded_micros(bits, micros)) {
        const auto result = std::to_chars(out, out + FIXED6_MAX_BYTES, value, std::chars_format::fixed, 6);
        return static_cast<size_t>(result.ptr - out);
    }
    char* at = out;
    // The sign stays on negative values that round to zero, and on -0.0, as in printf.
    if ((bits & DOUBLE_SIGN_BIT) != 0) *at++ = '-';
    at = std::to_chars(at, out + FIXED6_MAX_BYTES, micros / MICROS_PER_UNIT).ptr;
    *at++ = '.';
    auto fraction = static_cast<unsigned>(micros % MICROS_PER_UNIT);
    std::memcpy(at, DIGIT_PAIRS + 2 * (fraction / 10000), 2);
    fraction %= 10000;
    std::memcpy(at + 2, DIGIT_PAIRS + 2 * (fraction / 100), 2);
    std::memcpy(at + 4, DIGIT_PAIRS + 2 * (fraction % 100), 2);
    return static_cast<size_t>(at + 6 - out);
}

size_t format_int(int32_t value, char* out) {
    const auto result = std::to_chars(out, out + 11, value);
    return static_cast<size_t>(result.ptr - out);
}

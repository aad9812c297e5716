// The exact integer path of "%f" against snprintf, on its edges, on whole binades and on
// tens of millions of float bit patterns.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "output/fixed_format.h"

namespace {

// Formats a double with snprintf and with format_fixed6 and compares the two texts; they are
// copied into the strings only on a mismatch, so millions of matching values cost no copies. The
// tests feed it listed edge values, whole runs of neighbouring floats, random float patterns and
// random doubles. The edge list reports a mismatch and goes on, while the loops stop at the first
// one. The random tests draw a new seed per run and print it on failure.
bool same_as_printf(double value, std::string* fast, std::string* expected) {
    char printed[512];
    char text[FIXED6_MAX_BYTES];
    const int printed_length = std::snprintf(printed, sizeof printed, "%f", value);
    const size_t length = format_fixed6(value, text);
    // Lengths are compared first, so memcmp stays inside both texts; format_fixed6's text is used
    // by its length alone, with no terminator expected.
    if (length == static_cast<size_t>(printed_length) && std::memcmp(text, printed, length) == 0) return true;
    *fast = std::string(text, length);
    *expected = printed;
    return false;
}

// As a macro it makes ADD_FAILURE report the line of its use. The argument is evaluated again for
// the message, so it must have no side effects.
#define EXPECT_PRINTF_TEXT(value)                                                                  \
    do {                                                                                           \
        std::string fast, expected;                                                                \
        if (!same_as_printf(value, &fast, &expected)) {                                            \
            ADD_FAILURE() << "value " << (value) << ": got " << fast << ", printf " << expected;    \
        }                                                                                          \
    } while (0)

TEST(FixedFormatExact, EqualsPrintfOnTheEdgesOfTheIntegerPath) {
    // Floats just below 2^40 lie 2^16 apart, so its neighbour in the list is 1099511562240 against
    // 1099511627776.
    const float two_40 = 0x1p40f;
    const float edges[] = {
        0x1p-7f, 3 * 0x1p-7f, -0x1p-7f, 0x1p-21f, -0x1p-21f, std::nextafter(0x1p-21f, 0.0f),
        std::nextafter(0x1p-21f, 1.0f), 0x1p-20f, 5e-7f, std::nextafter(5e-7f, 0.0f),
        std::nextafter(5e-7f, 1.0f), -5e-7f, std::nextafter(-5e-7f, 0.0f), std::nextafter(-5e-7f, -1.0f),
        1.5e-6f, 2.5e-6f, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
        -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(), 1e30f, -1e30f,
        std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), two_40, -two_40,
        std::nextafter(two_40, 0.0f), -std::nextafter(two_40, 0.0f), std::nextafter(two_40, INFINITY),
        0x1p39f + 0.5f, 999999.9375f, 0.9999995f, 0.99999994f, 16777215.0f, 1.0f / 3, -2.0f / 3};
    for (float v : edges) EXPECT_PRINTF_TEXT(static_cast<double>(v));
}

TEST(FixedFormatExact, EqualsPrintfOnEveryFloatOfTwoBinades) {
    // Where the sixth decimal rounds a tiny value, and around 1.
    for (float low : {0x1p-21f, 1.0f}) {
        const uint32_t from = std::bit_cast<uint32_t>(low);
        const uint32_t to = std::bit_cast<uint32_t>(low * 2);
        // Positive floats in rising order have consecutive bit patterns, and doubling adds one to
        // the exponent: 1.0f to 2.0f is 0x3F800000 to 0x40000000, 2^23 values.
        for (uint32_t bits = from; bits < to; ++bits) {
            std::string fast, expected;
            const double v = std::bit_cast<float>(bits);
            ASSERT_TRUE(same_as_printf(v, &fast, &expected)) << bits << ": " << fast << " vs " << expected;
        }
    }
}

TEST(FixedFormatExact, EqualsPrintfOnTensOfMillionsOfFloatBitPatterns) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int i = 0; i < 20000000; ++i) {
        // Every pattern, or one whose value lies within 2^40, where the integer path runs.
        uint32_t bits = static_cast<uint32_t>(random());
        // The bits of 2^40 are 0x53800000, so with the + 1 the remainder runs from +0 up to 2^40
        // itself. The sign bit is then clear; negative values come from the even turns.
        if (i % 2 == 1) bits %= std::bit_cast<uint32_t>(0x1p40f) + 1;
        const float v = std::bit_cast<float>(bits);
        if (!std::isfinite(v)) continue;
        std::string fast, expected;
        ASSERT_TRUE(same_as_printf(v, &fast, &expected))
            << "seed " << seed << " bits " << bits << ": " << fast << " vs " << expected;
    }
}

TEST(FixedFormatExact, EqualsPrintfOnDoublesWithWideSignificands) {
    // Doubles that are not widened floats take the integer path when their significand
    // is narrow enough, to_chars otherwise.
    const unsigned seed = std::random_device{}();
    std::mt19937_64 random(seed);
    for (int i = 0; i < 1000000; ++i) {
        // The shift leaves at most 1 to 64 random bits, which the cast rounds to 53, and ldexp
        // scales them down by up to 2^79. Its two arguments are evaluated in no fixed order, so a
        // seed may give other values under another compiler.
        const double v = std::ldexp(static_cast<double>(random() >> (random() % 64)), -static_cast<int>(random() % 80));
        std::string fast, expected;
        ASSERT_TRUE(same_as_printf(random() % 2 ? -v : v, &fast, &expected))
            << "seed " << seed << " value " << v << ": " << fast << " vs " << expected;
    }
}

}  // namespace

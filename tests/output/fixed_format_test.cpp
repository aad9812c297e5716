// The fast number text against printf, which defines it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "output/fixed_format.h"

namespace {

// Checks format_fixed6 and format_int against snprintf's text. The two float helpers each turn a
// value, widened to double, into a string, so a comparison covers length as well as bytes. A list
// of edge values comes first, then random values with the seed in the failure message, then
// integers up to both ends of int32_t.
std::string printf_f(float value) {
    char text[512];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

std::string fast_f(float value) {
    char text[FIXED6_MAX_BYTES];
    return std::string(text, format_fixed6(static_cast<double>(value), text));
}

TEST(FixedFormat, EqualsPrintfOnEdgeValues) {
    // Ties go both ways: 3/128 = 0.0234375 rounds up to 0.023438, 5/128 = 0.0390625 down to
    // 0.039062.
    const float edges[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -3.0f, 0.06666f, 0.2f,
        1.0f / 128,   // 0.0078125: a tie at the seventh decimal, rounds to even
        3.0f / 128, 5.0f / 128, -1.0f / 128, 0.0000005f, -0.0000005f, 0.00000049f, 4.9999997e-7f,
        0.0000015f, 1e-7f, -1e-7f, 1e30f, -1e30f, 1e38f, std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
        16777216.0f, 16777217.0f, 123456.789f, 999999.9999f, 0.9999995f, 9.5f, 0.5f, 0.1f,
    };
    for (float v : edges) EXPECT_EQ(fast_f(v), printf_f(v)) << std::bit_cast<uint32_t>(v);
}

TEST(FixedFormat, EqualsPrintfOnRandomBitPatterns) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> bits;
    std::uniform_int_distribution<int> small_ticks(-2000000000, 2000000000);
    int compared = 0;
    for (int i = 0; i < 300000; ++i) {
        // Every float pattern, and values near multiples of 1/128 and 1e-6 where the
        // sixth decimal rounds.
        float v = std::bit_cast<float>(bits(random));
        // Dividing by 2^17 in all is exact and gives values within about 15259 of zero; a tick of
        // 1024 becomes the tie 1/128.
        if (i % 3 == 1) v = static_cast<float>(small_ticks(random)) / 128.0f / 1024.0f;
        if (i % 3 == 2) v = static_cast<float>(small_ticks(random) % 100000000) * 1e-6f;
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(fast_f(v), printf_f(v)) << "seed " << seed << " bits " << std::bit_cast<uint32_t>(v);
        ++compared;
    }
    // Only the raw patterns, a third of the turns, can be non-finite, about 1 in 256 of them, so
    // some 299600 values should be compared.
    EXPECT_GT(compared, 250000);
}

TEST(FixedFormat, IntegersEqualPrintf) {
    for (int32_t v : {0, 1, -1, 42, -3, 255, 2147483647, -2147483647 - 1}) {
        // The longest text, -2147483648, takes 11 characters.
        char text[12];
        char expected[16];
        std::snprintf(expected, sizeof expected, "%d", v);
        EXPECT_EQ(std::string(text, format_int(v, text)), expected);
    }
}

}  // namespace

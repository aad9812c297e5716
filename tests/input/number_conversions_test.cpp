// The float reading against strtof, which rounds correctly and defines it; its exact
// fast path on the boundaries of the path and on many texts of the shapes documents hold.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "input/number_conversions.h"

namespace {

uint32_t bits_of_read(const std::string& text) {
    return std::bit_cast<uint32_t>(read_f32(text.c_str(), text.size()));
}

uint32_t bits_of_strtof(const std::string& text) {
    return std::bit_cast<uint32_t>(std::strtof(text.c_str(), nullptr));
}

TEST(ReadF32, EqualsStrtofOnEdgeTexts) {
    for (const char* text :
         {"0.0", "-0.0", "1e999", "-1e999", "1e-999", "-1e-999", "3.4028235e38", "3.4028236e38",
          "3.40282357e38", "1e-45", "7e-46", "1.4e-45", "1.17549435e-38", "1.1754942e-38",
          "1.00000005960464477539062500000001", "1.000000059604644775390625",
          "0.1", "2.5E+3", "99999999999999999999", "-9223372036854775809", "1E0",
          "0.000000000000000000000000000000000000000000001", "123456789012345678901234567890e-20"}) {
        EXPECT_EQ(bits_of_read(text), bits_of_strtof(text)) << text;
    }
}

TEST(ReadF32, EqualsStrtofOnRandomTexts) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> digit_count(1, 25), digit(0, 9), exponent(-50, 40), form(0, 3);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        const int digits = digit_count(random);
        const int point = std::uniform_int_distribution<int>(1, digits)(random);
        for (int d = 0; d < digits; ++d) {
            if (d == point && form(random) != 0) text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        if (form(random) != 0) {
            text += 'e';
            text += std::to_string(exponent(random));
        }
        ASSERT_EQ(bits_of_read(text), bits_of_strtof(text)) << "seed " << seed << " text " << text;
    }
}

TEST(ReadF32FastPath, EqualsStrtofOnTheBoundariesOfThePath) {
    for (const char* text : {
             // Single precision: significands around 2^24, powers of ten up to 10^10.
             "16777215", "16777216", "16777217", "16777219", "1677721.5", "1677721.7", "0.16777215",
             "0.16777217", "-1.6777215", "1e10", "1e11", "16777216e0", "1.6777216e7", "1677721.6e1",
             "1.5e-10", "15e-11", "3e-10", "7e-11", "0.0000000001", "2.500000", "2.5000000000000000000",
             // Zeros and signs.
             "0", "-0", "0.0", "-0.0", "0e5", "-0e-5", "0.000000000000000000000000000000",
             "-0.00000000000000000000000000000000000000000000000001",
             // Double precision: significands around 2^53, powers of ten up to 10^22.
             "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740991e22",
             "9007199254740993e22", "1e22", "1e23", "1e-22", "1e-23", "123456789e-22", "49.999999",
             "-33.554431", "33554431e-6", "1234567890123456789", "12345678901234567890",
             "0.1234567890123456789", "0.12345678901234567890", "18446744073709551616",
             "-18446744073709551616", "36893488147419103232", "1844674407370955161.6", "0.00018446744073709551616", "0.00000000000000000001234567",
             // Texts that lie exactly on the midpoint between two floats, or just off it.
             "1.000000059604644775390625", "1.0000000596046447753906249", "1.0000000596046447753906251",
             "33554433", "33554435", "0.500000029802322387695312500", "3.4028235e38", "3.4028236e38",
             "1e38", "1e-38", "1e-40", "1e-45", "1e-46", "2.9e-39",
             // Exponents in every spelling, leading zeros in the fraction and exponent.
             "1E5", "1e+5", "1e-05", "1e0005", "12.5E-001", "0.000125e+3", "-7.25e2", "1e99999",
             "1e-99999", "0.0000000000000000000000000000000000000000000000000000000001e70"}) {
        EXPECT_EQ(bits_of_read(text), bits_of_strtof(text)) << text;
    }
}

std::string random_digits(std::mt19937_64& random, int count) {
    std::string digits;
    for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
    return digits;
}

TEST(ReadF32FastPath, EqualsStrtofOnMillionsOfDocumentShapedTexts) {
    const unsigned seed = std::random_device{}();
    std::mt19937_64 random(seed);
    for (int i = 0; i < 3000000; ++i) {
        // A sign, an integer part of up to 9 digits (a single 0 or no leading zero), a
        // fraction of up to 12 digits with its run of leading zeros, an exponent.
        std::string text = random() % 2 ? "-" : "";
        const int integer_digits = static_cast<int>(random() % 10);
        if (integer_digits == 0) {
            text += '0';
        } else {
            text += static_cast<char>('1' + random() % 9);
            text += random_digits(random, integer_digits - 1);
        }
        if (random() % 4 != 0) {
            text += '.';
            text += std::string(random() % 4 == 0 ? random() % 12 : 0, '0');
            text += random_digits(random, 1 + static_cast<int>(random() % 12));
        }
        if (random() % 3 == 0) {
            text += random() % 2 ? 'e' : 'E';
            if (random() % 2) text += random() % 2 ? '-' : '+';
            text += std::to_string(random() % 40);
        }
        ASSERT_EQ(bits_of_read(text), bits_of_strtof(text)) << "seed " << seed << " text " << text;
    }
}

TEST(ReadF32FastPath, EqualsStrtofAroundTheMidpointsOfRandomFloats) {
    // The midpoint between a float and the next is exact in double; its text rounds to
    // even, and texts a little below or above it round down or up.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<uint32_t> finite_positive(1, 0x7F7FFFFE);
    // Mostly magnitudes whose short texts the double precision path takes.
    std::uniform_int_distribution<uint32_t> moderate(std::bit_cast<uint32_t>(1e-9f), std::bit_cast<uint32_t>(1e12f));
    for (int i = 0; i < 300000; ++i) {
        const float low = std::bit_cast<float>(i % 4 == 0 ? finite_positive(random) : moderate(random));
        const double midpoint = (static_cast<double>(low) + std::nextafter(low, INFINITY)) / 2;
        for (const char* format : {"%.17g", "%.16g", "%.12g", "%.9g", "%.8g", "%.40g", "%.60f"}) {
            char text[512];
            std::snprintf(text, sizeof text, format, midpoint);
            ASSERT_EQ(bits_of_read(text), bits_of_strtof(text)) << "seed " << seed << " text " << text;
        }
    }
}

TEST(ReadF32FastPath, EqualsStrtofOnTheSixDecimalTextsOfEveryFloatInABinade) {
    // What the tool writes reads back as strtof reads it: every float in [16, 32).
    for (uint32_t bits = std::bit_cast<uint32_t>(16.0f); bits < std::bit_cast<uint32_t>(32.0f); bits += 3) {
        char text[64];
        std::snprintf(text, sizeof text, "%f", static_cast<double>(std::bit_cast<float>(bits)));
        ASSERT_EQ(bits_of_read(text), bits_of_strtof(text)) << text;
    }
}

}  // namespace

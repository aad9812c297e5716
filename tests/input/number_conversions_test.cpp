// The float reading against strtof, which rounds correctly and defines it.
#include <gtest/gtest.h>

#include <bit>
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

}  // namespace

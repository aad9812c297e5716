// The shortest texts of the result's floats read back through the tool's own reading
// (the JSON parser's number events and the reader's conversions) to the same bits: on
// the edges of the format and on millions of random bit patterns.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "input/document_input.h"
#include "input/number_conversions.h"
#include "json/json_parser.h"
#include "output/shortest_format.h"

namespace {

// The values of one JSON array as the reader converts them: an integer event with
// as_f32, a float text with read_f32.
int collect_value(void* context, int event, const JsonValue* value) {
    auto& values = *static_cast<std::vector<float>*>(context);
    if (event == JSON_EVENT_INTEGER) values.push_back(as_f32(value->integer));
    if (event == JSON_EVENT_FLOAT) values.push_back(read_f32(value->text, value->text_length));
    return 1;
}

std::vector<float> read_back(const std::string& array) {
    std::vector<float> values;
    const JsonConfig config = document_parser_config(collect_value, &values);
    JsonParser* parser = new_JSON_parser(&config);
    bool accepted = true;
    for (const char c : array) accepted = accepted && JSON_parser_char(parser, static_cast<unsigned char>(c));
    accepted = accepted && JSON_parser_done(parser);
    delete_JSON_parser(parser);
    EXPECT_TRUE(accepted) << array.substr(0, 200);
    return values;
}

std::string shortest_text(float value) {
    char text[SHORTEST_FLOAT_MAX_BYTES];
    return std::string(text, format_shortest(value, text));
}

// Writes the values as one JSON array, reads it back and compares the bits.
void expect_round_trip(const std::vector<float>& values) {
    std::string array = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) array += ',';
        array += shortest_text(values[i]);
    }
    array += "]";
    const std::vector<float> read = read_back(array);
    ASSERT_EQ(read.size(), values.size());
    size_t failures = 0;
    for (size_t i = 0; i < values.size() && failures < 10; ++i) {
        if (std::bit_cast<uint32_t>(read[i]) != std::bit_cast<uint32_t>(values[i])) {
            ++failures;
            ADD_FAILURE() << std::hexfloat << values[i] << " written " << shortest_text(values[i]) << " read "
                          << read[i];
        }
    }
}

TEST(ShortestFormat, TextsOfTheEdges) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0"},       {-0.0f, "-0.0"},       {1.0f, "1"},          {-3.0f, "-3"},
        {2.5f, "2.5"},     {0.06666f, "0.06666"}, {0.2f, "0.2"},        {1e-7f, "1e-07"},
        {1e30f, "1e+30"},  {-1e-40f, "-1e-40"},   {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const auto& c : cases) EXPECT_EQ(shortest_text(c.value), c.text) << c.text;
}

TEST(ShortestFormat, EdgesReadBackToTheSameBits) {
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                 0x1p24f, 0x1p24f + 2, 0x1p53f, 0x1p63f, 0x1p64f, 9.2233715e18f, 1e13f, 1e16f};
    // Neighbourhoods of small and large scales, and the subnormals' edges.
    for (const float centre : {1e-7f, -1e-7f, 5e-7f, 1e-30f, 1e30f, -1e30f, 1e-38f, 0.06666f, 1e10f}) {
        float below = centre, above = centre;
        for (int i = 0; i < 2000; ++i) {
            values.push_back(below = std::nextafter(below, -INFINITY));
            values.push_back(above = std::nextafter(above, INFINITY));
        }
    }
    for (uint32_t bits = 1; bits < 5000; ++bits) values.push_back(std::bit_cast<float>(bits));
    for (uint32_t bits = 0x007FFFFFu - 5000; bits <= 0x00800000u + 5000; ++bits) {
        values.push_back(std::bit_cast<float>(bits));
    }
    expect_round_trip(values);
}

TEST(ShortestFormat, RandomBitPatternsReadBackToTheSameBits) {
    std::mt19937 random(20261220);
    for (int batch = 0; batch < 40; ++batch) {
        std::vector<float> values;
        while (values.size() < 50000) {
            const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
            if (std::isfinite(value)) values.push_back(value);
        }
        expect_round_trip(values);
    }
}

}  // namespace

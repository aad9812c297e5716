// Cutting text to the capacity of a record field without splitting a UTF-8 character.
#include <gtest/gtest.h>

#include <string>

#include "input/text_field.h"

namespace {

// Capacity and kept are both counted in bytes, not characters. The text is a std::string so that a
// case can carry a zero byte inside it.
struct CutCase {
    const char* what;
    std::string text;
    size_t capacity;
    size_t kept;
};

const std::string E_ACUTE = "\xC3\xA9";           // 2 bytes
const std::string EURO = "\xE2\x82\xAC";          // 3 bytes
const std::string GRINNING = "\xF0\x9F\x98\x80";  // 4 bytes

class TextCutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextCutTest, KeepsWholeCharactersWithinTheCapacity) {
    const CutCase& c = GetParam();
    EXPECT_EQ(kept_text_length(c.text.data(), c.text.size(), c.capacity), c.kept) << c.what;
}

// A character that would cross the limit is dropped whole. With 63 letters and a 3-byte character,
// only one of its bytes fits in 64, so 63 are kept; 61 letters and a 4-byte character make 65
// bytes, so 61 are kept.
INSTANTIATE_TEST_SUITE_P(
    Cuts, TextCutTest,
    ::testing::Values(
        CutCase{"ASCII over the limit", std::string(200, 'a'), 128, 128},
        CutCase{"ASCII at the limit", std::string(64, 'a'), 64, 64},
        CutCase{"short text whole", "abc", 64, 3},
        CutCase{"stops at a zero byte", std::string("ab\0cd", 5), 64, 2},
        CutCase{"2-byte character across the cut", std::string(127, 'a') + E_ACUTE, 128, 127},
        CutCase{"2-byte character ends at the cut", std::string(126, 'a') + E_ACUTE + "b", 128, 128},
        CutCase{"3-byte character, one byte in", std::string(63, 'a') + EURO, 64, 63},
        CutCase{"3-byte character, two bytes in", std::string(62, 'a') + EURO, 64, 62},
        CutCase{"3-byte character ends at the cut", std::string(61, 'a') + EURO + "z", 64, 64},
        CutCase{"4-byte character, three bytes in", std::string(61, 'a') + GRINNING, 64, 61},
        CutCase{"only multibyte characters", [] {
                    // 50 characters make 150 bytes; 42 of them fit whole in 128, which gives 126.
                    std::string s;
                    for (int i = 0; i < 50; ++i) s += EURO;
                    return s;
                }(), 128, 126},
        CutCase{"stray continuation bytes are cut plainly", std::string(200, '\x80'), 128, 128}));

// A full field has no terminating zero, so the checks read all 8 bytes by length instead of as a C
// string. The second store is shorter, and without clearing "nger t" would remain behind "ab".
TEST(TextField, StoreClearsTheRestOfTheField) {
    char field[8];
    store_text_field(field, sizeof field, "longer text", 11);
    EXPECT_EQ(std::string(field, 8), "longer t");
    store_text_field(field, sizeof field, "ab", 2);
    EXPECT_EQ(std::string(field, 8), std::string("ab\0\0\0\0\0\0", 8));
}

}  // namespace

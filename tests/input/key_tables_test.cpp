// Keys by level and prefix, and the conversion each applies.
#include <cmath>
#include <functional>
#include <limits>

#include "input/reader_events.h"

namespace {

// One number arriving under a key at level 1, 3 or 5; integer when text is empty.
struct NumberCase {
    const char* what;
    int level;
    const char* key;
    // Sent only when float_text is null, so rows with a float text leave 0 here as a filler.
    int64_t integer;
    const char* float_text;  // nullptr: an integer event
    // A function rather than a value, because the field must be read after the events have been
    // sent. The records behind sequence_mem and track_mem don't exist yet when the table is built.
    std::function<double()> field;
    // A double holds each float and each 32-bit integer exactly, so one type serves both kinds of
    // field and EXPECT_EQ can compare without a tolerance.
    double expected;
};

// ReaderTest resets the reader before and after each case, so a row that expects its key to be
// ignored can name the field's starting value.
class KeyTableTest : public ReaderTest, public ::testing::WithParamInterface<NumberCase> {};

// Brings the reader to the level with a Sequence and a Track to fill.
void reach_level(int level) {
    // The counts come first, so that Sequence 0 and Track 0 exist before a case reads them.
    open_document_with_counts(1, 1);  // level 2
    if (level == 1) {
        // Closing the list drops from level 2 to level 1, where the next key is a member of the
        // top object.
        close_array();
        return;
    }
    open_object();  // level 3, Sequence 0
    if (level == 3) return;
    send_key("tracks");
    // The array itself takes level 4, which puts the object inside it at level 5.
    open_array();
    open_object();  // level 5, Track 0
}

TEST_P(KeyTableTest, StoresTheConvertedNumber) {
    const NumberCase& c = GetParam();
    reach_level(c.level);
    send_key(c.key);
    if (c.float_text == nullptr) {
        send_integer(c.integer);
    } else {
        send_float(c.float_text);
    }
    EXPECT_EQ(c.field(), c.expected) << c.what;
}

// These readers all return double, so that integer and float fields fit the one function type in
// NumberCase. Those for records look at index 0, the only Sequence and Track that reach_level
// opens.
double normType_() { return normType; }
double cuts_() { return cuts; }
double minCommon_() { return minCommon; }
double mergeStyle_() { return mergeStyle; }
double scoreType_() { return scoreType; }
double weighting_() { return weighting; }
double usemirroring_() { return usemirroring; }
double alignmentshift_() { return sequence_mem[0].alignmentshift; }
double mirrored_() { return sequence_mem[0].mirrored; }
double minY_() { return sequence_mem[0].minY; }
double maxY_() { return sequence_mem[0].maxY; }
double active_() { return track_mem[0].active; }
double avg_() { return track_mem[0].avg; }
double min_() { return track_mem[0].min; }
double max_() { return track_mem[0].max; }
double sum_() { return track_mem[0].sum; }

// Where a row expects its number to be ignored, the last value is what the field held before: 3
// for normType, 1 for mergeStyle and active, 0 for alignmentshift. Integers are cut, not clamped:
// 0x100000000 has 32 zero low bits and stores 0, and 4294967297 is 2^32 + 1 and stores 1. For
// active, 256 is 0x100, whose low byte is 0; a nonzero test would have stored 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTableTest,
    ::testing::Values(
        NumberCase{"normalizationType: first 10 characters", 1, "normalizationType", 2, nullptr, normType_, 2},
        NumberCase{"norm is too short a prefix", 1, "norm", 2, nullptr, normType_, 3},
        NumberCase{"cuts as integer 0", 1, "cuts", 0, nullptr, cuts_, 0.0},
        NumberCase{"cuts as float", 1, "cutsX", 0, "0.25", cuts_, 0.25},
        NumberCase{"minCommon 0.5", 1, "minCommon", 0, "0.5", minCommon_, 0.5},
        NumberCase{"mergeStyle 1.0 is ignored", 1, "mergeStyle", 0, "1.0", mergeStyle_, 1},
        NumberCase{"mergeStyle low 32 bits", 1, "mergeStyle", 0x100000000LL, nullptr, mergeStyle_, 0},
        NumberCase{"scoreStyle sets scoreType", 1, "scoreStyle", 4, nullptr, scoreType_, 4},
        NumberCase{"weighting", 1, "weighting", 0, nullptr, weighting_, 0},
        NumberCase{"usemirrori prefix", 1, "usemirrorin", 1, nullptr, usemirroring_, 1},
        NumberCase{"negative low 32 bits", 1, "usemirroring", -2, nullptr, usemirroring_, -2},
        NumberCase{"beyond 64 bits: integer key ignores it", 1, "mergeStyle", 0,
                   "99999999999999999999", mergeStyle_, 1},
        NumberCase{"beyond 64 bits: float key converts it", 1, "cuts", 0, "99999999999999999999",
                   cuts_, static_cast<double>(1e20f)},
        NumberCase{"alignmentshift low 32 bits", 3, "alignmentshift", 4294967297LL, nullptr,
                   alignmentshift_, 1},
        NumberCase{"alignmentshift as float ignored", 3, "alignmentshift", 0, "3.0", alignmentshift_, 0},
        NumberCase{"mirrored 257 stores 1", 3, "mirrored", 257, nullptr, mirrored_, 1},
        NumberCase{"mirror prefix of 6", 3, "mirror", 1, nullptr, mirrored_, 1},
        NumberCase{"minY float", 3, "minY", 0, "-1.5", minY_, -1.5},
        NumberCase{"maxY integer", 3, "maxYvalue", 7, nullptr, maxY_, 7},
        NumberCase{"active 256 stores 0", 5, "active", 256, nullptr, active_, 0},
        NumberCase{"activity is taken for active", 5, "activity", 0, nullptr, active_, 0},
        NumberCase{"active as float ignored", 5, "active", 0, "0.0", active_, 1},
        NumberCase{"avg", 5, "avg", 0, "2.5", avg_, 2.5},
        NumberCase{"minimum is taken for min", 5, "minimum", -4, nullptr, min_, -4},
        NumberCase{"max", 5, "max", 9, nullptr, max_, 9},
        NumberCase{"sum", 5, "sum", 0, "1e2", sum_, 100}));

TEST_F(ReaderTest, FloatTextIsRoundedOnceToSinglePrecision) {
    // Just above the midpoint of 1 and the next float: through double it would land on
    // the midpoint and round to even, 1.0.
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"1.00000005960464477539062500000001", std::nextafter(1.0f, 2.0f)},
        {"1e999", std::numeric_limits<float>::infinity()},
        {"-1e999", -std::numeric_limits<float>::infinity()},
        {"1e-50", 0.0f},
        {"1e-40", 1e-40f},
        {"-0.0", -0.0f},
        {"3.4028235e38", 3.4028235e38f},
    };
    // Besides the midpoint, the texts cover both ends of the range: 1e999 overflows to infinity,
    // 1e-50 is less than half the smallest subnormal float and becomes 0, while 1e-40 is itself
    // subnormal and must survive.
    for (const auto& c : cases) {
        // reach_level counts on starting at level 0, and a value left in cuts by the previous text
        // must not pass for this one.
        restart();
        reach_level(1);
        send_key("cuts");
        send_float(c.text);
        // The bits are compared because -0.0f == 0.0f holds, so a lost sign would go unnoticed
        // with a plain comparison.
        EXPECT_EQ(std::bit_cast<uint32_t>(cuts), std::bit_cast<uint32_t>(c.expected)) << c.text;
    }
}

TEST_F(ReaderTest, StringsAndTrueFalseWhereNumbersAreExpectedAreIgnored) {
    open_object();
    send_key("sequencecount");
    send_string("10");
    send_key("mergeStyle");
    send(JSON_EVENT_TRUE);
    send_key("usemirroring");
    send(JSON_EVENT_FALSE);
    EXPECT_EQ(sequence_mem, nullptr);
    // The count keeps its starting value of -1, which shows that the digits in the string "10"
    // were not read as a number.
    EXPECT_EQ(sequencecount, -1);
    EXPECT_EQ(mergeStyle, 1);
    EXPECT_EQ(usemirroring, 0);
}

TEST_F(ReaderTest, IdentifierAndNameTakeStringsOnly) {
    reach_level(3);
    send_key("identifier");
    send_integer(5);
    EXPECT_STREQ(sequence_mem[0].identifier, "");
    send_key("identifierX");
    // Longer than the string that follows, so that leftovers would show: "2nd" written over
    // "first" without clearing would read back as "2ndst".
    send_string("first");
    send_key("identifier");
    send_string("2nd");
    EXPECT_STREQ(sequence_mem[0].identifier, "2nd");  // the rest of the field is cleared
    send_key("tracks");
    open_array();
    open_object();
    // One character short of the prefix that selects the name, so its string is dropped; "names"
    // below contains the whole prefix and is taken.
    send_key("nam");
    send_string("short prefix");
    EXPECT_STREQ(track_mem[0].name, "");
    send_key("names");
    send_string("t1");
    EXPECT_STREQ(track_mem[0].name, "t1");
}

TEST_F(ReaderTest, TextIsTakenUpToItsFirstZeroByte) {
    reach_level(3);
    // The explicit length keeps the bytes after the zero; built from the literal alone, the string
    // would end at "ab" and the test would show nothing.
    const std::string text("ab\0cd", 5);
    send_key("identifier");
    send(JSON_EVENT_STRING, {0, text.data(), text.size(), false});
    EXPECT_STREQ(sequence_mem[0].identifier, "ab");
    // Keys follow the same rule as values: 7 bytes arrive, and s_Key ends after "trk".
    const std::string key("trk\0zzz", 7);
    send(JSON_EVENT_KEY, {0, key.data(), key.size(), false});
    EXPECT_STREQ(s_Key, "trk");
}

}  // namespace

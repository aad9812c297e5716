// Reading holds nothing in proportion to the document: a gigabyte of white space, of
// nested empty arrays, of a comment, or in one string or key is read in the memory of
// a small document. Each case streams its body (1 GiB, or 256 MiB for the variants) to
// the tool under an address-space limit of 512 MiB and a resident-memory bound of
// 64 MiB, and must end exactly as the same document with a short body.
#include <gtest/gtest.h>

#include "support/end_to_end.h"

namespace {

constexpr uint64_t GIGABYTE = uint64_t{1} << 30;
constexpr uint64_t QUARTER_GIGABYTE = GIGABYTE / 4;
constexpr rlim_t ADDRESS_SPACE_LIMIT = rlim_t{512} << 20;
constexpr long PEAK_RESIDENT_LIMIT_KB = 64 * 1024;

struct BodyCase {
    const char* name;
    std::string head;
    std::string unit;
    std::string tail;
    uint64_t body_bytes;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

const BodyCase BODY_CASES[] = {
    {"WhiteSpace", "{", " \n\t\r", "}", GIGABYTE},
    {"NestedEmptyArrays", "{\"a\":[", "[[[[[]]]]],", "[]]}", GIGABYTE},
    {"BlockComment", "{/*", "* /", "*/}", QUARTER_GIGABYTE},
    {"SequenceIdentifier",
     "{\"sequencecount\":1,\"trackcount\":1,\"l\":[{\"identifier\":\"", "xy\\u00e9\\n",
     "\",\"tracks\":[{\"trk\":[1,2]}]}]}", GIGABYTE},
    {"TrackName", "{\"sequencecount\":1,\"trackcount\":1,\"l\":[{\"tracks\":[{\"name\":\"", "\\ud83d\\ude00z",
     "\",\"trk\":[3]}]}]}", QUARTER_GIGABYTE},
    // Still a count key: its first ten bytes are those of "sequencecount".
    {"KeyOfACount", "{\"sequencecount", "x", "\":0}", GIGABYTE},
    {"IgnoredKey", "{\"", "k", "\":[1,[2.5,null]]}", QUARTER_GIGABYTE},
};

class GigabyteBody : public testing::TestWithParam<BodyCase> {};

TEST_P(GigabyteBody, IsReadInTheMemoryOfAShortOne) {
    if (!ADDRESS_SPACE_LIMITS_WORK) GTEST_SKIP() << "no address-space limit under the sanitizer";
    const BodyCase& c = GetParam();
    const StreamedInput small{c.head, c.unit, 100, c.tail};
    const StreamedInput large{c.head, c.unit, c.body_bytes / c.unit.size(), c.tail};

    const ToolResult expected = run_tool_streamed(small, address_space_limit(ADDRESS_SPACE_LIMIT));
    ASSERT_EQ(expected.status, 0) << expected.err;
    const ToolResult result = run_tool_streamed(large, address_space_limit(ADDRESS_SPACE_LIMIT));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected.out);
    EXPECT_EQ(mask_processing_time(result.err), mask_processing_time(expected.err));
    EXPECT_LT(result.peak_resident_kb, PEAK_RESIDENT_LIMIT_KB);
}

INSTANTIATE_TEST_SUITE_P(Limits, GigabyteBody, testing::ValuesIn(BODY_CASES),
                         [](const testing::TestParamInfo<BodyCase>& param_info) { return param_info.param.name; });

}  // namespace

// --exact-numbers end to end: the same result document as without it but for the
// floating-point numbers, each the shortest text of the value that six decimals round.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/number_conversions.h"
#include "output/shortest_format.h"
#include "support/end_to_end.h"

namespace {

// A document with its numbers taken out: the text with "#" in each number's place,
// and the numbers' texts in order. Strings are copied whole, so digits in identifiers
// stay in the text.
struct Numbers {
    std::string skeleton;
    std::vector<std::string> texts;
};

Numbers split_numbers(const std::string& document) {
    Numbers split;
    for (size_t i = 0; i < document.size();) {
        const char c = document[i];
        if (c == '"') {
            size_t end = i + 1;
            while (document[end] != '"') end += document[end] == '\\' ? 2 : 1;
            split.skeleton += document.substr(i, end + 1 - i);
            i = end + 1;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t end = document.find_first_not_of("0123456789+-.eE", i);
            split.texts.push_back(document.substr(i, end - i));
            split.skeleton += '#';
            i = end;
        } else {
            split.skeleton += c;
            ++i;
        }
    }
    return split;
}

std::string shortest_text(float value) {
    char text[SHORTEST_FLOAT_MAX_BYTES];
    return std::string(text, format_shortest(value, text));
}

// Every byte but the numbers is the same; an integer field is the same; a float field
// is the shortest text of a value whose "%f" is the default's text.
void expect_exact_form_of(const std::string& what, const std::string& input, const std::vector<std::string>& args) {
    SCOPED_TRACE(what);
    // Quiet: the fill's progress lines come in any order; warnings stay.
    std::vector<std::string> stable_args = args;
    stable_args.push_back("--quiet");
    std::vector<std::string> exact_args = stable_args;
    exact_args.push_back("--exact-numbers");
    const ToolResult stable = run_tool(input, {.args = stable_args});
    const ToolResult exact = run_tool(input, {.args = exact_args});
    ASSERT_EQ(stable.status, 0);
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.err, stable.err);
    const Numbers six = split_numbers(stable.out), shortest = split_numbers(exact.out);
    EXPECT_EQ(shortest.skeleton, six.skeleton);
    ASSERT_EQ(shortest.texts.size(), six.texts.size());
    for (size_t i = 0; i < six.texts.size(); ++i) {
        if (six.texts[i].find('.') == std::string::npos) {
            EXPECT_EQ(shortest.texts[i], six.texts[i]) << "number " << i;
            continue;
        }
        const float value = read_f32(shortest.texts[i].c_str(), shortest.texts[i].size());
        char printed[64];
        std::snprintf(printed, sizeof printed, "%f", static_cast<double>(value));
        EXPECT_EQ(printed, six.texts[i]) << "number " << i << ": " << shortest.texts[i];
        EXPECT_EQ(shortest_text(value), shortest.texts[i]) << "number " << i;
    }
}

TEST(ExactNumbers, OnlyTheFloatsChange) {
    // Profiles on the scale of 1e-7, where six decimals write every value and score 0.
    std::vector<SequenceSpec> small;
    for (int s = 0; s < 6; ++s) {
        TrackSpec track;
        for (int i = 0; i < 12; ++i) track.values.push_back(1e-7 * ((s * 7 + i * 3) % 11) - 3e-7);
        small.push_back({"small " + std::to_string(s), {track}});
    }
    expect_exact_form_of("small scale", make_document(small, "\"usemirroring\":1,"), {});
    expect_exact_form_of("the example", read_file(PROJECT_ROOT "/examples/profiles.json"), {});
    // A merged value beyond the float range is not finite: "null" in both forms.
    expect_exact_form_of("infinite values", make_document(one_track_sequences({{2e38, 1, -0.0}, {2e38, 2, 1e-45}})),
                         {});
}

TEST(ExactNumbers, SmallValuesAreKept) {
    const std::string input = make_document(one_track_sequences({{1e-7, 2e-7}, {2e-7, 3e-7}}));
    const ToolResult stable = run_tool(input, {.args = {"--quiet"}});
    const ToolResult exact = run_tool(input, {.args = {"--quiet", "--exact-numbers"}});
    EXPECT_NE(stable.out.find("\"trk\":[0.000000,0.000000]"), std::string::npos);
    EXPECT_NE(exact.out.find("\"trk\":[1e-07,2e-07]"), std::string::npos);
    EXPECT_NE(exact.out.find("\"trk\":[1.5e-07,2.5e-07]"), std::string::npos);
    EXPECT_NE(exact.out.find("\"cuts\":0.06666,\"minCommon\":0.2,"), std::string::npos);
}

}  // namespace

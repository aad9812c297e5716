// The result document is strict UTF-8 whatever text the input held: the fuzz seeds, and
// every string of the JSON conformance files that a document may hold, given to the tool
// as an identifier and a track name.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "json/conformance_expectations.h"
#include "support/run_tool.h"
#include "support/strict_utf8.h"

namespace {

const ToolOptions SMALL_TEAM{.args = {}, .env = {{"OMP_NUM_THREADS", "2"}}};

void expect_strict_utf8(const ToolResult& run, const std::string& what) {
    EXPECT_EQ(first_invalid_utf8(run.out), std::string::npos) << what << ": " << run.out;
}

// The string literal of a file that holds one array of one string, or "".
std::string only_string_of(const std::string& document) {
    const size_t open = document.find('[');
    const size_t close = document.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return "";
    const std::string blanks = " \t\n\r";
    const size_t begin = document.find_first_not_of(blanks, open + 1);
    const size_t end = document.find_last_not_of(blanks, close - 1);
    if (begin == std::string::npos || end <= begin || document[begin] != '"' || document[end] != '"') return "";
    for (size_t at = begin + 1; at < end; ++at) {
        if (document[at] == '\\') {
            ++at;
        } else if (document[at] == '"') {
            return "";  // more than one string
        }
    }
    return document.substr(begin, end + 1 - begin);
}

TEST(ResultUtf8, EveryConformanceStringAsIdentifierAndName) {
    int strings = 0;
    for (const ConformanceCase& c : read_conformance_cases()) {
        if (!c.accept) continue;
        const std::string literal = only_string_of(read_file(conformance_folder() + "/test_parsing/" + c.file));
        if (literal.empty()) continue;
        ++strings;
        const std::string document = "{\"sequencecount\":1,\"trackcount\":1,\"sequencelist\":[{\"identifier\":" +
                                     literal + ",\"tracks\":[{\"name\":" + literal + ",\"trk\":[1]}]}]}";
        const ToolResult run = run_tool(document, SMALL_TEAM);
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
        expect_strict_utf8(run, c.file);
    }
    EXPECT_GE(strings, 60);  // the files of the suite that hold a lone string
}

// A seed may start with "#n t", the command-line counts of the run.
TEST(ResultUtf8, EveryFuzzSeed) {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(PROJECT_ROOT "/fuzz/seeds")) {
        seeds.push_back(entry.path());
    }
    std::sort(seeds.begin(), seeds.end());
    ASSERT_FALSE(seeds.empty());
    for (const std::filesystem::path& seed : seeds) {
        std::string input = read_file(seed.string());
        ToolOptions options = SMALL_TEAM;
        if (!input.empty() && input[0] == '#') {
            const size_t line_end = std::min(input.find('\n'), input.size());
            std::istringstream counts(input.substr(1, line_end - 1));
            for (std::string count; counts >> count;) options.args.push_back(count);
            input.erase(0, line_end + 1);
        }
        expect_strict_utf8(run_tool(input, options), seed.filename().string());
    }
}

}  // namespace

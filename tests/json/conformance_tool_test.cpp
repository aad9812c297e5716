// Every conformance file, given to the built tool on standard input: the syntax-error
// line on standard error (or none) and the exit status follow expectations.tsv.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "conformance_expectations.h"
#include "support/run_tool.h"
#include "support/strict_utf8.h"

namespace {

// Standard output of a run that stopped reading: at most the reader's "null" lines.
bool only_null_lines(const std::string& out) {
    for (size_t at = 0; at < out.size(); at += 5) {
        if (out.compare(at, 5, "null\n") != 0) return false;
    }
    return out.size() % 5 == 0;
}

// Valid documents whose shape the reader refuses before their end: there the tool
// stops with the reader's message, and no syntax error may come before it.
const std::map<std::string, std::string> READER_REFUSALS = {
    {"y_object_long_strings.json", "Error: sequence object before \"sequencecount\"\n"},
};

TEST(JsonConformanceTool, EveryFileGetsItsSyntaxErrorLineAndStatus) {
    const std::vector<ConformanceCase> cases = read_conformance_cases();
    ASSERT_EQ(cases.size(), 318u);
    // A small team keeps 318 runs quick; the thread count changes nothing read.
    const ToolOptions options{.args = {}, .env = {{"OMP_NUM_THREADS", "2"}}};
    for (const ConformanceCase& expected : cases) {
        const std::string input = read_file(conformance_folder() + "/test_parsing/" + expected.file);
        const ToolResult run = run_tool(input, options);
        if (expected.accept) {
            const auto refusal = READER_REFUSALS.find(expected.file);
            if (refusal != READER_REFUSALS.end()) {
                EXPECT_EQ(run.err, refusal->second) << expected.file;
                EXPECT_EQ(run.status, 1) << expected.file;
                continue;
            }
            EXPECT_EQ(run.err.find("syntax error"), std::string::npos) << expected.file << ": " << run.err;
            EXPECT_EQ(run.status, 0) << expected.file;
            EXPECT_NE(run.out.find("\"sequencelist\""), std::string::npos) << expected.file;
            EXPECT_EQ(first_invalid_utf8(run.out), std::string::npos) << expected.file << ": " << run.out;
            continue;
        }
        const std::string line = expected.offset < 0
                                     ? std::string("JSON_parser_end: syntax error\n")
                                     : "JSON_parser_char: syntax error, byte " + std::to_string(expected.offset) + "\n";
        EXPECT_EQ(run.err, line) << expected.file;
        EXPECT_EQ(run.status, 1) << expected.file;
        EXPECT_TRUE(only_null_lines(run.out)) << expected.file << ": " << run.out;
    }
}

}  // namespace

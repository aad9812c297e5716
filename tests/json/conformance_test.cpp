// Every conformance file, fed byte by byte as the program run feeds it, gets exactly
// the verdict and offset of expectations.tsv.
#include <gtest/gtest.h>

#include "conformance_expectations.h"
#include "json/json_feed.h"
#include "support/run_tool.h"

namespace {

int ignore_event(void*, int, const JsonValue*) { return 1; }

TEST(JsonConformance, EveryFileGetsItsVerdictAndOffset) {
    const std::vector<ConformanceCase> cases = read_conformance_cases();
    ASSERT_EQ(cases.size(), 318u);
    const JsonConfig config = run_config(ignore_event, nullptr);
    for (const ConformanceCase& expected : cases) {
        const std::string input = read_file(conformance_folder() + "/test_parsing/" + expected.file);
        const FeedResult result = feed(config, input);
        EXPECT_EQ(result.rejected_at, expected.offset) << expected.file;
        if (expected.offset < 0) {
            EXPECT_EQ(result.done, expected.accept) << expected.file;
        }
    }
}

}  // namespace

// JSON_parser_char takes plain digits and string text inline and leaves every other
// byte to json_parser_step, which is a whole parser on its own. Fed the same bytes,
// both must give the same events, values and verdicts: the conformance files and
// random mutations of a document, with texts kept short so that cutting happens too.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "conformance_expectations.h"
#include "json/json_feed.h"
#include "support/run_tool.h"

namespace {

struct Trace {
    EventRecord record;
    FeedResult result;
};

Trace trace(const std::string& input, ByteFunction feed_byte, size_t max_text_bytes) {
    Trace trace;
    JsonConfig config = run_config(record_event, &trace.record);
    config.max_text_bytes = max_text_bytes;
    trace.result = feed(config, input, feed_byte);
    return trace;
}

void expect_same(const std::string& input, size_t max_text_bytes, const std::string& label) {
    const Trace inline_path = trace(input, JSON_parser_char, max_text_bytes);
    const Trace machine_only = trace(input, json_parser_step, max_text_bytes);
    EXPECT_EQ(inline_path.record.events, machine_only.record.events) << label;
    EXPECT_EQ(inline_path.result.rejected_at, machine_only.result.rejected_at) << label;
    EXPECT_EQ(inline_path.result.done, machine_only.result.done) << label;
}

TEST(JsonShortPath, AgreesWithTheMachineOnTheConformanceFiles) {
    for (const ConformanceCase& c : read_conformance_cases()) {
        const std::string input = read_file(conformance_folder() + "/test_parsing/" + c.file);
        for (const size_t limit : {size_t{3}, size_t{256}}) expect_same(input, limit, c.file);
    }
}

TEST(JsonShortPath, AgreesWithTheMachineOnMutatedDocuments) {
    const std::string document =
        "{\"sequencecount\":2,\"trackcount\":1,\"list\":[{\"identifier\":\"a\\u00e9b\\ud83d\\ude00 long text\","
        "\"tracks\":[{\"name\":\"n\",\"trk\":[1,-2.50,3e2,0.125E-1,-0,12345678901234567890],\"weight\":[1,2,3]}]},"
        "/* c */ {\"tracks\":[{\"trk\":[true,false,null,\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]}]}]}";
    const std::string alphabet = "0123456789.eE+-\"\\u{}[],: /*\tx\x01\xC3";
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 3000; ++round) {
        std::string input = document;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            const size_t at = random() % input.size();
            const char byte = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0: input[at] = byte; break;
                case 1: input.insert(at, 1, byte); break;
                default: input.erase(at, 1); break;
            }
        }
        expect_same(input, 1 + random() % 12, input);
    }
}

}  // namespace

// The events, their values and their timing for small documents, fed as the program
// run feeds them (depth 20, comments allowed, floats as text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json_feed.h"

namespace {

// Cases fill these fields by position, so a case that sets a late field must spell out all those
// before it.
struct EventCase {
    const char* name;
    // A std::string and not a C string, since some inputs hold a zero byte.
    std::string input;
    std::string events;      // what record_event writes for the events that came out
    long rejected_at = -1;   // the offset of the rejected byte, or -1
    // Compared only when rejected_at is -1; a case with a rejected byte passes a value here merely
    // to reach the fields after it.
    bool done = true;        // JSON_parser_done when no byte was rejected
    size_t max_text_bytes = 256;
    int allow_comments = 1;
};

struct Outcome {
    EventRecord record;
    FeedResult result;
};

Outcome run_case(const EventCase& c) {
    Outcome outcome;
    // The callback writes into outcome.record through this pointer, so outcome must stay in place
    // until feed returns.
    JsonConfig config = run_config(record_event, &outcome.record);
    config.max_text_bytes = c.max_text_bytes;
    config.allow_comments = c.allow_comments;
    outcome.result = feed(config, c.input);
    return outcome;
}

void expect_case(const EventCase& c) {
    const Outcome outcome = run_case(c);
    EXPECT_EQ(outcome.record.events, c.events) << c.name;
    EXPECT_TRUE(outcome.record.terminated) << c.name;
    EXPECT_EQ(outcome.result.rejected_at, c.rejected_at) << c.name;
    // After a rejection feed does not ask JSON_parser_done and leaves done false, so there is
    // nothing to compare.
    if (c.rejected_at < 0) {
        EXPECT_EQ(outcome.result.done, c.done) << c.name;
    }
}

// An integer that fits int64 comes as i:, one beyond either limit as f: with its digits, so -0
// becomes the integer 0 while -0.0 keeps its sign as text. Offsets count from zero: in [01] the
// bracket is 0, the digit 0 is 1, and the second digit is refused at 2. The rejected cases show no
// number event because no number was complete.
TEST(JsonEvents, Numbers) {
    const std::vector<EventCase> cases = {
        {"small integers, -0 is 0", "[0,-0,1,-1,123]", "[ i:0 i:0 i:1 i:-1 i:123 ]"},
        {"int64 limits", "[9223372036854775807,-9223372036854775808]",
         "[ i:9223372036854775807 i:-9223372036854775808 ]"},
        {"just beyond int64 as text", "[9223372036854775808,-9223372036854775809]",
         "[ f:9223372036854775808 f:-9223372036854775809 ]"},
        {"far beyond int64 as text", "[100000000000000000000000000000]",
         "[ f:100000000000000000000000000000 ]"},
        {"floats exactly as written", "[1.5,-0.0,1e5,1E+2,-2.5e-3,0e0,1.000]",
         "[ f:1.5 f:-0.0 f:1e5 f:1E+2 f:-2.5e-3 f:0e0 f:1.000 ]"},
        {"huge exponent stays text", "[1e999,-1e-999]", "[ f:1e999 f:-1e-999 ]"},
        {"a number is never cut", "[123456789,1.23456789]", "[ i:123456789 f:1.23456789 ]",
         -1, true, 4},
        {"leading zero", "[01]", "[", 2},
        {"point without digits", "[1.]", "[", 3},
        {"exponent without digits", "[1e+]", "[", 4},
        {"lone minus", "[-]", "[", 2},
        {"plus sign", "[+1]", "[", 1},
    };
    for (const EventCase& c : cases) expect_case(c);
}

// Expected texts are in the form visible_text writes, so a decoded backslash shows as \x5C. A
// surrogate pair joins into one character: D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600,
// four bytes in UTF-8. A surrogate without its partner is not refused but encoded alone in three
// bytes, D800 as ED A0 80.
TEST(JsonEvents, StringsAndEscapes) {
    const std::vector<EventCase> cases = {
        {"short escapes", R"(["\"\\\/\b\f\n\r\t"])", R"([ s:"\x5C/\x08\x0C\x0A\x0D\x09 ])"},
        {"\\u to UTF-8", R"(["\u0041\u00e9\u20AC"])", R"([ s:A\xC3\xA9\xE2\x82\xAC ])"},
        {"surrogate pair joined", R"(["\uD83D\uDE00"])", R"([ s:\xF0\x9F\x98\x80 ])"},
        {"lowercase pair", R"(["\ud834\udd1e"])", R"([ s:\xF0\x9D\x84\x9E ])"},
        {"high surrogate at the end", R"(["\uD800"])", R"([ s:\xED\xA0\x80 ])"},
        {"high surrogate, then a byte", R"(["\uD800x"])", R"([ s:\xED\xA0\x80x ])"},
        {"high surrogate, then \\n", R"(["\uD800\n"])", R"([ s:\xED\xA0\x80\x0A ])"},
        {"high surrogate, then \\u0041", R"(["\uD800\u0041"])", R"([ s:\xED\xA0\x80A ])"},
        {"two highs, then a low", R"(["\uD800\uD83D\uDE00"])",
         R"([ s:\xED\xA0\x80\xF0\x9F\x98\x80 ])"},
        {"lone low surrogate", R"(["\uDC00"])", R"([ s:\xED\xB0\x80 ])"},
        {"\\u0000 is a zero byte", R"(["a\u0000b"])", R"([ s:a\x00b ])"},
        {"raw bytes kept as they are", "[\"\xC3\xA9\xFF\x7F\"]", R"([ s:\xC3\xA9\xFF\x7F ])"},
        {"keys decoded", R"({"k\u00e9y":1})", R"({ k:k\xC3\xA9y i:1 })"},
        {"empty string and key", R"({"":""})", "{ k: s: }"},
        {"raw control byte", "[\"a\tb\"]", "[", 3},
        {"unknown escape", R"(["\x"])", "[", 3},
        {"short \\u", R"(["\u12"])", "[", 6},
        {"\\u needs hex", R"(["\u12G4"])", "[", 6},
        {"single quotes", "['a']", "[", 1},
        {"key must be a string", "{1:2}", "{", 1},
    };
    for (const EventCase& c : cases) expect_case(c);
}

// The limit counts decoded bytes and may fall inside a character: two euro signs decode to E2 82
// AC twice, and a limit of 4 keeps E2 82 AC E2. With limit 0 the string "ab" leaves only the ~ of
// a cut, while the empty string lost nothing and has no mark.
TEST(JsonEvents, TextKeptUpToTheLimit) {
    const std::vector<EventCase> cases = {
        {"longer string cut", R"(["abcdef"])", "[ s:abcd~ ]", -1, true, 4},
        {"string of the limit whole", R"(["abcd"])", "[ s:abcd ]", -1, true, 4},
        {"escapes count decoded bytes", R"(["\u20AC\u20AC"])", R"([ s:\xE2\x82\xAC\xE2~ ])", -1,
         true, 4},
        {"key cut", R"({"abcdef":1})", "{ k:abcd~ i:1 }", -1, true, 4},
        {"the dropped rest is still checked", "[\"abcdefg\x01\"]", "[", 9, true, 4},
        {"a bad escape in the dropped rest", R"(["abcdef\q"])", "[", 9, true, 4},
        {"the next string starts afresh", R"(["abcdef","xy"])", "[ s:abcd~ s:xy ]", -1, true, 4},
        {"limit zero", R"(["ab",""])", "[ s:~ s: ]", -1, true, 0},
    };
    for (const EventCase& c : cases) expect_case(c);
}

// A lone value is refused at its first byte, since the document must be an array or object. feed
// stops at a zero byte without passing it on, so {} before one is complete, whereas [ before one
// is neither rejected nor done. Those inputs state their length because std::string would
// otherwise stop copying at the zero.
TEST(JsonEvents, StructureAndLiterals) {
    const std::vector<EventCase> cases = {
        {"literals", "[true,false,null]", "[ true false null ]"},
        {"nested", R"({"a":[{},[]],"b":{"c":null}})", "{ k:a [ { } [ ] ] k:b { k:c null } }"},
        {"white space everywhere", " \t\r\n{ \"a\" : [ 1 , 2 ] } \n", "{ k:a [ i:1 i:2 ] }"},
        {"top-level array", "[]", "[ ]"},
        {"lone number", "1", "", 0},
        {"lone string", "\"a\"", "", 0},
        {"lone literal", "true", "", 0},
        {"byte order mark", "\xEF\xBB\xBF{}", "", 0},
        {"empty input", "", "", -1, false},
        {"white space only", " \n", "", -1, false},
        {"text after the document", "{}x", "{ }", 2},
        {"second document", "{}{}", "{ }", 2},
        {"zero byte ends the input", std::string("{}\0x", 4), "{ }"},
        {"zero byte inside the document", std::string("[\0]", 3), "[", -1, false},
        {"mismatched bracket", "[}", "[", 1},
        {"trailing comma in array", "[1,]", "[ i:1", 3},
        {"trailing comma in object", R"({"a":1,})", "{ k:a i:1", 7},
        {"missing colon", R"({"a" 1})", "{ k:a", 5},
        {"misspelt literal", "[tru]", "[", 4},
        {"capital literal", "[True]", "[", 1},
    };
    for (const EventCase& c : cases) expect_case(c);
}

// A slash is accepted at first and judged by the byte after it: {}/x is refused at 3, while {}/ is
// merely unfinished. The slash also completes a number, so a digit after the comment is refused
// rather than joined on. With comments off the slash itself is the rejected byte, and a number
// before it brings no event.
TEST(JsonEvents, BlockCommentsStandForWhiteSpace) {
    const std::vector<EventCase> cases = {
        {"in every place", "/*a*/{/*b*/\"k\"/*c*/:/*d*/[/*e*/1/*f*/,/*g*/2/*h*/]/*i*/,\"m\":{/*j*/}}/*k*/",
         "{ k:k [ i:1 i:2 ] k:m { } }"},
        {"stars inside", "{}/***/ /* ** / * */ /**//*/*/", "{ }"},
        {"a comment ends a number", "[1/**/,2.5/**/]", "[ i:1 f:2.5 ]"},
        {"not inside a number", "[1/**/2]", "[ i:1", 6},
        {"not inside a literal", "[tr/**/ue]", "[", 3},
        {"inside a string it is text", R"(["/*x*/"])", "[ s:/*x*/ ]"},
        {"line comment at its second slash", "{}//x\n", "{ }", 3},
        {"line comment inside", "[//\n1]", "[", 2},
        {"slash then another byte", "{}/x", "{ }", 3},
        {"unterminated after the document", "{}/* ", "{ }", -1, false},
        {"unterminated at a star", "{}/**", "{ }", -1, false},
        {"lone slash at the end", "{}/", "{ }", -1, false},
        {"without comments allowed, before", "/**/{}", "", 0, true, 256, 0},
        {"without comments allowed, after", "{}/**/", "{ }", 2, true, 256, 0},
        {"without comments allowed, ends no number", "[1/**/]", "[", 2, true, 256, 0},
    };
    for (const EventCase& c : cases) expect_case(c);
}

// An event comes out as soon as the byte that completes it is accepted; a number only
// once the byte after it is.
TEST(JsonEvents, EventTiming) {
    // Inputs that break off right after the byte in question show what has come out by then. In
    // the first case the key with its quotes takes offsets 1 to 15, the colon 16 and the digits 17
    // to 21, so the x at 22 is refused before the number counts as complete; a space at 22
    // releases the event and moves the rejection to 23.
    const std::vector<EventCase> cases = {
        {"number then a bad byte: no number event", R"({"sequencecount":70000x)", "{ k:sequencecount",
         22},
        {"number then white space: the event at the space", R"({"sequencecount":70000 x)",
         "{ k:sequencecount i:70000", 23},
        {"number at the end of input waits", "[12", "[", -1, false},
        {"number before a wrong bracket", "[1}", "[", 2},
        {"float before a wrong bracket", R"({"a":1.5])", "{ k:a", 8},
        {"literal at its last letter", "[true", "[ true", -1, false},
        {"no literal before its last letter", "[tru", "[", -1, false},
        {"string at its closing quote", R"(["ab")", "[ s:ab", -1, false},
        {"no string before it", R"(["ab)", "[", -1, false},
        {"key at its closing quote", R"({"a")", "{ k:a", -1, false},
        {"brackets at once", "[{", "[ {", -1, false},
    };
    for (const EventCase& c : cases) expect_case(c);
}

std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nested_objects(int depth) {
    std::string text;
    // The innermost level has no key, so it closes as an empty object: depth 2 gives {"a":{}}.
    // Each level above it takes five bytes, which puts the 20th brace at 19 * 5 = 95.
    for (int level = 0; level < depth; ++level) text += level + 1 < depth ? "{\"a\":" : "{";
    return text + std::string(depth, '}');
}

// "word word ..." as record_event writes a run of the same event.
std::string repeated_events(const char* word, int count) {
    std::string events;
    // The space goes before each word but the first, because record_event leaves no trailing space
    // either.
    for (int i = 0; i < count; ++i) events += std::string(i ? " " : "") + word;
    return events;
}

TEST(JsonEvents, DepthNineteenOpensTwentyIsRejected) {
    const std::vector<EventCase> cases = {
        {"19 arrays", nested_arrays(19), repeated_events("[", 19) + " " + repeated_events("]", 19)},
        {"20 arrays: the 20th bracket", nested_arrays(20), repeated_events("[", 19), 19},
    };
    for (const EventCase& c : cases) expect_case(c);

    struct DepthCase {
        std::string input;
        long rejected_at;
    };
    // Arrays and objects share one depth count: the mixed inputs open two levels in their first 6
    // bytes, so 17 more arrays reach 19, and an 18th, at offset 6 + 17 = 23, is one too many.
    const std::vector<DepthCase> verdicts = {
        {nested_objects(19), -1},
        {nested_objects(20), 95},  // after 19 times {"a": the 20th brace
        {"[{\"a\":" + nested_arrays(17) + "}]", -1},
        {"[{\"a\":" + nested_arrays(18) + "}]", 6 + 17},
    };
    // No callback: these cases check verdicts alone, and the depth limit must hold without one.
    const JsonConfig config = run_config(nullptr, nullptr);
    for (const DepthCase& c : verdicts) {
        const FeedResult result = feed(config, c.input);
        EXPECT_EQ(result.rejected_at, c.rejected_at) << c.input;
        if (c.rejected_at < 0) {
            EXPECT_TRUE(result.done) << c.input;
        }
    }
}

// Refuses the first event of one kind, and records every event it is given.
struct RefusingRecorder {
    int refused_event;
    EventRecord record;
};

int refuse_one_kind(void* context, int event, const JsonValue* value) {
    RefusingRecorder& recorder = *static_cast<RefusingRecorder*>(context);
    // Recorded before the answer is given, so the refused event is the last word of the expected
    // text.
    record_event(&recorder.record, event, value);
    return event != recorder.refused_event;
}

TEST(JsonEvents, CallbackResultZeroRejectsTheByte) {
    struct RefusalCase {
        int refused_event;
        const char* input;
        long rejected_at;
        const char* events;
    };
    const std::vector<RefusalCase> cases = {
        {JSON_EVENT_OBJECT_BEGIN, "{}", 0, "{"},
        {JSON_EVENT_KEY, R"({"a":1})", 3, "{ k:a"},
        // The number's event belongs to the byte after it; the bracket's own event never comes.
        {JSON_EVENT_INTEGER, "[1]", 2, "[ i:1"},
        {JSON_EVENT_FLOAT, "[1.5 ]", 4, "[ f:1.5"},
        {JSON_EVENT_NULL, "[null]", 4, "[ null"},
        {JSON_EVENT_ARRAY_END, "[] ", 1, "[ ]"},
    };
    for (const RefusalCase& c : cases) {
        RefusingRecorder recorder{c.refused_event, {}};
        const FeedResult result = feed(run_config(refuse_one_kind, &recorder), c.input);
        EXPECT_EQ(result.rejected_at, c.rejected_at) << c.input;
        EXPECT_EQ(recorder.record.events, c.events) << c.input;
    }
}

// Also the digits and string text that the parser otherwise takes on its short path.
TEST(JsonEvents, EveryByteAfterARejectionIsRejected) {
    for (const std::string rejected : {"{x", "[1x", "[\"a\x01", "[1.5}"}) {
        JsonConfig config = run_config(nullptr, nullptr);
        // Driven directly, because feed stops at the first rejection and deletes the parser.
        JsonParser* parser = new_JSON_parser(&config);
        for (const char byte : rejected) JSON_parser_char(parser, static_cast<unsigned char>(byte));
        // The digit could continue an open number and the letter an open string; after a rejection
        // neither they nor a brace or white space may be taken.
        for (const char later : std::string("1a} ")) {
            EXPECT_EQ(JSON_parser_char(parser, later), 0) << rejected << " then " << later;
        }
        EXPECT_EQ(JSON_parser_done(parser), 0) << rejected;
        delete_JSON_parser(parser);
    }
}

// A long string keeps only its first max_text_bytes; a long number is kept whole.
TEST(JsonEvents, LongTexts) {
    struct LongTextCase {
        std::string input;
        size_t kept;
        bool truncated;
    };
    const std::string long_digits(100000, '7');
    // The bare run of digits is far beyond int64, so it too arrives as a float event. The "0."
    // adds two bytes to the kept length, giving 100002.
    const std::vector<LongTextCase> cases = {
        {"[\"" + std::string(1 << 20, 'x') + "\"]", 8, true},
        {"[0." + long_digits + "]", long_digits.size() + 2, false},
        {"[" + long_digits + "]", long_digits.size(), false},
    };
    for (const LongTextCase& c : cases) {
        struct Seen {
            size_t length = 0;
            bool truncated = false;
            int events = 0;
        } seen;
        JsonConfig config = run_config(
            [](void* context, int event, const JsonValue* value) {
                Seen& s = *static_cast<Seen*>(context);
                // The brackets raise events too, so value is read only for the kinds that carry
                // text.
                if (event == JSON_EVENT_STRING || event == JSON_EVENT_FLOAT) {
                    s.length = value->text_length;
                    s.truncated = value->text_truncated;
                    ++s.events;
                }
                return 1;
            },
            &seen);
        // Far shorter than each text here, so a limit wrongly applied to numbers would show in the
        // length.
        config.max_text_bytes = 8;
        const FeedResult result = feed(config, c.input);
        EXPECT_TRUE(result.done);
        // A long text must come in a single event, not in pieces.
        EXPECT_EQ(seen.events, 1);
        EXPECT_EQ(seen.length, c.kept);
        EXPECT_EQ(seen.truncated, c.truncated);
    }
}

}  // namespace

// Every class of syntax error with the offset of the rejected byte, the nesting limit
// at 19 and 20, and block comments everywhere white space may stand and nowhere else.
#include <vector>

#include "support/end_to_end.h"

namespace {

class Syntax : public testing::TestWithParam<RunCase> {};
TEST_P(Syntax, ExactStreamsAndStatus) { expect_run(GetParam()); }

std::string repeated(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

struct Rejected {
    const char* what;
    std::string input;
    long long byte;  // the first byte that cannot continue a document
};

// The document level takes one of the parser's 20 entries: 19 arrays and objects may
// be open at once, the byte that opens a 20th is rejected. Arrays come first where
// objects opening at levels 2 and 4 would be sequences and tracks.
const Rejected REJECTED[] = {
    {"a number as the document", "1", 0},
    {"a string as the document", "\"a\"", 0},
    {"a literal as the document", "null", 0},
    {"a closing bracket first", "]", 0},
    {"a byte after the document", "{}x", 2},
    {"a second document", "{\"a\":1}{}", 7},
    {"a closing brace too many", "{\"a\":1}}", 7},
    {"an unquoted key", "{a:1}", 1},
    {"a key without a colon", "{\"a\" 1}", 5},
    {"a member without a value", "{\"a\":}", 5},
    {"a trailing comma in an object", "{\"a\":1,}", 7},
    {"a trailing comma in an array", "{\"a\":[1,]}", 8},
    {"two values without a comma", "{\"a\":[1 2]}", 8},
    {"a bracket closing a brace", "{\"a\":[1}", 7},
    {"a brace closing a bracket", "[{]", 2},
    {"a leading zero", "{\"a\":01}", 6},
    {"a plus sign", "{\"a\":+1}", 5},
    {"a fraction without an integer part", "{\"a\":.5}", 5},
    {"a point without digits", "{\"a\":1.}", 7},
    {"an exponent without digits", "{\"a\":1e+}", 8},
    {"a minus without digits", "{\"a\":-}", 6},
    {"a number ended by a letter", "{\"sequencecount\":70000x", 22},
    {"a misspelled literal", "{\"a\":tru}", 8},
    {"a literal in capitals", "{\"a\":True}", 5},
    {"an unknown escape", "{\"a\":\"\\x\"}", 7},
    {"a short unicode escape", "{\"a\":\"\\u12G4\"}", 10},
    {"a raw tab in a string", "{\"a\":\"\t\"}", 6},
    {"a raw line break in a key", "{\"a\n\":1}", 3},
    {"a byte 0xFF between tokens", "{\xff}", 1},
    {"a single quote", "{'a':1}", 1},
    {"20 open containers", "{\"a\":" + repeated("[", 19) + repeated("]", 19) + "}", 23},
    {"20 open arrays", repeated("[", 20), 19},
    {"20 open, objects inside arrays", "[[[[[" + repeated("{\"a\":", 14) + "{}" + repeated("}", 14) + "]]]]]", 75},
    {"a line comment at its second slash", "{// c\n}", 2},
    {"a line comment after the document", "{}//", 3},
    {"a slash followed by another byte", "{/x}", 2},
    {"a comment splitting a literal", "{\"a\":tr/**/ue}", 7},
    {"a comment between a minus and its digits", "{\"a\":-/**/1}", 6},
    {"a number continued after a comment", "{\"a\":1/**/2}", 10},
};

struct Incomplete {
    const char* what;
    std::string input;
};

const Incomplete INCOMPLETE[] = {
    {"empty input", ""},
    {"only white space", " \n\t\r "},
    {"an unclosed array", "{\"a\":[1,2"},
    {"an unterminated string", "{\"a\":\"abc"},
    {"a document that ends after a key", "{\"a\""},
    {"a document that ends after a number", "{\"a\":1"},
    {"a zero byte inside the document", std::string("{\"a\":\0}", 7)},
    {"19 open arrays, never closed", repeated("[", 19)},
    {"an unterminated comment after the document", "{}/* "},
    {"an unterminated comment inside", "{/*}"},
};

// Documents without counts or sequences: the empty result.
const Incomplete ACCEPTED[] = {
    {"white space after the document", "{} \n\t\r "},
    {"a zero byte ends the input", std::string("{}\0garbage", 10)},
    {"raw bytes above 0x7F inside a key", "{\"\xc3\xa9\xff\":1}"},
    {"19 open containers", "{\"a\":" + repeated("[", 18) + repeated("]", 18) + "}"},
    {"19 open arrays", repeated("[", 19) + repeated("]", 19)},
    {"19 open, objects inside arrays", "[[[[[" + repeated("{\"a\":", 13) + "{}" + repeated("}", 13) + "]]]]]"},
    {"comments before and after the document", "/* a */{}/* b */ /**/"},
    {"comments around every token of a member", "{/*1*/\"a\"/*2*/:/*3*/[/*4*/1/*5*/,/*6*/2/*7*/]/*8*/}"},
    {"stars and slashes inside comments", "{/***/ /* * / ** / */}"},
    {"comments that look empty or nested", "/*a*/{/* b */\"x\"/**/:/***/1/*/*/}/* c */"},
    {"a comment's text inside a string is text", "{\"/*\":\"*/\"}"},
    {"a comment ends a number", "{\"a\":1/**/}"},
};

std::vector<RunCase> syntax_cases() {
    std::vector<RunCase> cases;
    for (const Rejected& r : REJECTED) cases.push_back({r.what, r.input, "", syntax_error_at(r.byte), 1});
    for (const Incomplete& i : INCOMPLETE) cases.push_back({i.what, i.input, "", END_SYNTAX_ERROR, 1});
    for (const Incomplete& a : ACCEPTED) {
        cases.push_back({a.what, a.input, EMPTY_RESULT, no_cluster_log(-1, -1, 0), 0});
    }
    // The reader's "null" lines written before the error stay on standard output.
    cases.push_back({"null lines stay on a later syntax error", "[null]x", "null\n", syntax_error_at(6), 1});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Documents, Syntax, testing::ValuesIn(syntax_cases()));

}  // namespace

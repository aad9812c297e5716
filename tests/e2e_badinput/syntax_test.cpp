// Every class of syntax error with the offset of the rejected byte, the nesting limit
// at 19 and 20, and block comments everywhere white space may stand and nowhere else.
#include "e2e_badinput/badinput_support.h"

namespace {

// The fixture keeps no state; it lets the three tables below share one test body. Their prefixes
// must differ, since gtest forms the test names from prefix and suite.
class Syntax : public testing::TestWithParam<BadInputCase> {};
TEST_P(Syntax, ExactStreamsAndStatus) { expect_exact_run(GetParam()); }

// The offset counts from 0 and names the byte that is refused, not the start of the faulty token:
// in {"a":01} the 0 at byte 5 still stands and the 1 at byte 6 is refused. The label is kept as a
// bare pointer, so pass a string literal.
BadInputCase rejected(const char* what, std::string input, long long byte) {
    return {what, std::move(input), "", syntax_error_at(byte), 1};
}
// For input that breaks no rule up to its last byte but stops too early. The error comes from the
// check at the end and so carries no offset.
BadInputCase incomplete(const char* what, std::string input) {
    return {what, std::move(input), "", END_SYNTAX_ERROR, 1};
}
// For well-formed input that gives no sequences. Its log shows -1 for both counts, so a document
// that sets sequencecount or trackcount does not fit here.
BadInputCase accepted_empty(const char* what, std::string input) {
    return {what, std::move(input), EMPTY_RESULT, no_cluster_log(-1, -1, 0), 0};
}

// Offsets in the nesting table follow from the unit's length. Five brackets and 14 units of 5
// bytes open 19 containers in 5 + 70 = 75 bytes, so the brace at byte 75 opens the 20th.
std::string repeated(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}

// Inputs with a zero byte give std::string their length, as the constructor without one would stop
// at that byte: 10 keeps the garbage after {} in the input, 7 keeps the closing brace.
INSTANTIATE_TEST_SUITE_P(
    SyntaxErrors, Syntax,
    testing::Values(
        incomplete("empty input", ""),
        incomplete("only white space", " \n\t\r "),
        rejected("a number as the document", "1", 0),
        rejected("a string as the document", "\"a\"", 0),
        rejected("a literal as the document", "null", 0),
        rejected("a closing bracket first", "]", 0),
        rejected("a byte after the document", "{}x", 2),
        rejected("a second document", "{\"a\":1}{}", 7),
        rejected("a closing brace too many", "{\"a\":1}}", 7),
        rejected("an unquoted key", "{a:1}", 1),
        rejected("a key without a colon", "{\"a\" 1}", 5),
        rejected("a member without a value", "{\"a\":}", 5),
        rejected("a trailing comma in an object", "{\"a\":1,}", 7),
        rejected("a trailing comma in an array", "{\"a\":[1,]}", 8),
        rejected("two values without a comma", "{\"a\":[1 2]}", 8),
        rejected("a bracket closing a brace", "{\"a\":[1}", 7),
        rejected("a brace closing a bracket", "[{]", 2),
        rejected("a leading zero", "{\"a\":01}", 6),
        rejected("a plus sign", "{\"a\":+1}", 5),
        rejected("a fraction without an integer part", "{\"a\":.5}", 5),
        rejected("a point without digits", "{\"a\":1.}", 7),
        rejected("an exponent without digits", "{\"a\":1e+}", 8),
        rejected("a minus without digits", "{\"a\":-}", 6),
        rejected("a number ended by a letter", "{\"sequencecount\":70000x", 22),
        rejected("a misspelled literal", "{\"a\":tru}", 8),
        rejected("a literal in capitals", "{\"a\":True}", 5),
        rejected("an unknown escape", "{\"a\":\"\\x\"}", 7),
        rejected("a short unicode escape", "{\"a\":\"\\u12G4\"}", 10),
        rejected("a raw tab in a string", "{\"a\":\"\t\"}", 6),
        rejected("a raw line break in a key", "{\"a\n\":1}", 3),
        rejected("a byte 0xFF between tokens", "{\xff}", 1),
        rejected("a single quote", "{'a':1}", 1),
        incomplete("an unclosed array", "{\"a\":[1,2"),
        incomplete("an unterminated string", "{\"a\":\"abc"),
        incomplete("a document that ends after a key", "{\"a\""),
        accepted_empty("white space after the document", "{} \n\t "),
        accepted_empty("a zero byte ends the input", std::string("{}\0garbage", 10)),
        incomplete("a zero byte inside the document", std::string("{\"a\":\0}", 7)),
        accepted_empty("raw bytes above 0x7F inside a key", "{\"\xc3\xa9\xff\":1}")));

// The document level takes one of the parser's 20 entries: 19 arrays and objects may
// be open at once, the byte that opens a 20th is rejected.
INSTANTIATE_TEST_SUITE_P(
    Nesting, Syntax,
    testing::Values(
        accepted_empty("19 open containers", "{\"a\":" + repeated("[", 18) + repeated("]", 18) + "}"),
        rejected("20 open containers", "{\"a\":" + repeated("[", 19) + repeated("]", 19) + "}", 23),
        // Arrays first: objects opening at levels 2 and 4 would be sequences and tracks.
        accepted_empty("19 open, objects inside arrays",
                       "[[[[[" + repeated("{\"a\":", 13) + "{}" + repeated("}", 13) + "]]]]]"),
        rejected("20 open, objects inside arrays",
                 "[[[[[" + repeated("{\"a\":", 14) + "{}" + repeated("}", 14) + "]]]]]", 75),
        incomplete("19 open arrays, never closed", repeated("[", 19))));

INSTANTIATE_TEST_SUITE_P(
    Comments, Syntax,
    testing::Values(
        accepted_empty("before and after the document", "/* a */{}/* b */ /**/"),
        accepted_empty("around every token of a member", "{/*1*/\"a\"/*2*/:/*3*/[/*4*/1/*5*/,/*6*/2/*7*/]/*8*/}"),
        accepted_empty("stars and slashes inside", "{/***/ /* * / ** / */}"),
        accepted_empty("a comment's text inside a string is text", "{\"/*\":\"*/\"}"),
        accepted_empty("a comment ends a number", "{\"a\":1/**/}"),
        rejected("a line comment at its second slash", "{// c\n}", 2),
        rejected("a line comment after the document", "{}//", 3),
        rejected("a slash followed by another byte", "{/x}", 2),
        rejected("a comment splitting a literal", "{\"a\":tr/**/ue}", 7),
        rejected("a comment between a minus and its digits", "{\"a\":-/**/1}", 6),
        rejected("a number continued after a comment", "{\"a\":1/**/2}", 10),
        incomplete("an unterminated comment after the document", "{}/* "),
        incomplete("an unterminated comment inside", "{/*}")));

}  // namespace

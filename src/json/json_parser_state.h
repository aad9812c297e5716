// The states of the JSON parser's byte machine (json_parser.cpp).
#pragma once

#include <cstdint>

enum ParserState : uint8_t {
    STATE_START,         // before the top-level value: '{' or '['
    STATE_VALUE,         // after ':', or after ',' in an array: any value
    STATE_ARRAY_FIRST,   // after '[': any value or ']'
    STATE_OBJECT_FIRST,  // after '{': a key or '}'
    STATE_KEY,           // after ',' in an object: a key
    STATE_COLON,         // after a key
    STATE_AFTER_VALUE,   // after a value inside a container: ',' or its closing bracket
    STATE_DONE,          // after the top-level value: white space only
    STATE_STRING,
    STATE_ESCAPE,              // after a backslash
    STATE_HEX,                 // inside the four digits of \u
    STATE_AFTER_HIGH,          // after a \u high surrogate: a low one may follow
    STATE_ESCAPE_AFTER_HIGH,   // after its backslash
    STATE_MINUS,               // after a leading '-'
    STATE_ZERO,                // after a leading 0: no more integer digits
    STATE_INTEGER,
    STATE_POINT,               // after '.': a digit must follow
    STATE_FRACTION,
    STATE_EXPONENT_MARK,       // after 'e' or 'E': a sign or digit
    STATE_EXPONENT_SIGN,       // after the exponent's sign: a digit
    STATE_EXPONENT,
    STATE_LITERAL,             // inside true, false or null
    STATE_COMMENT_OPEN,        // after '/': '*' must follow
    STATE_COMMENT,
    STATE_COMMENT_STAR,        // after '*' inside a comment
    STATE_ERROR,
    STATE_COUNT
};

enum ContainerKind : uint8_t { CONTAINER_DOCUMENT, CONTAINER_ARRAY, CONTAINER_OBJECT };


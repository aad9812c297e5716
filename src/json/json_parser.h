// An event-driven JSON parser fed one byte at a time.
//
// Syntax: RFC 8259 with a top-level object or array; block comments count as white
// space wherever white space may stand (also before the first and after the last
// token) when allowed. The parser rejects exactly the first byte after which the
// input can no longer become a valid document.
//
// Events come out as soon as the byte that completes them is accepted: a literal at
// its last letter, a string or key at its closing quote, a number only once the byte
// after it has been accepted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/json_text.h"

enum JsonEvent : int {
    JSON_EVENT_ARRAY_BEGIN = 1,
    JSON_EVENT_ARRAY_END,
    JSON_EVENT_OBJECT_BEGIN,
    JSON_EVENT_OBJECT_END,
    JSON_EVENT_INTEGER,  // value.integer: a number with neither fraction nor exponent
                         // that fits a signed 64-bit integer
    JSON_EVENT_FLOAT,    // value.text: any other number, exactly as written
    JSON_EVENT_NULL,
    JSON_EVENT_TRUE,
    JSON_EVENT_FALSE,
    JSON_EVENT_STRING,   // value.text: the decoded text (\u escapes as UTF-8)
    JSON_EVENT_KEY,      // value.text: the decoded key, before the member's value
};

struct JsonValue {
    int64_t integer;
    // For strings, keys and float numbers. Strings and keys are kept only up to the
    // configured number of bytes (text_length counts what is kept; text_truncated says
    // more followed); a number's text is always whole. text is terminated by a zero
    // byte after text_length bytes; a decoded string may hold zero bytes of its own.
    const char* text;
    size_t text_length;
    bool text_truncated;
};

// Returns non-zero to go on; 0 makes the byte that completed the event a syntax error.
// value is never null: events without a value carry integer 0 and an empty text. For an
// integer, text also holds its digits as written. The text stays valid only during the
// call.
using JsonCallback = int (*)(void* context, int event, const JsonValue* value);

struct JsonConfig {
    JsonCallback callback;
    void* callback_context;
    int depth;                   // stack entries; the document level takes one, so
                                 // depth - 1 arrays and objects may be open at once
    int allow_comments;
    int handle_floats_manually;  // non-zero: floats as text (the only mode supported)
    size_t max_text_bytes;       // decoded bytes of a string or key kept for the
                                 // callback; the rest is checked and dropped
};

struct JsonParser;

// Defaults: no callback, no context, depth 127, no comments, floats converted by the
// parser (handle_floats_manually 0; floats still arrive as text), and 256 bytes of text
// kept.
void init_JSON_config(JsonConfig* config);
// Never null: a parser that cannot be allocated ends the process with an "Error
// allocating" message. A depth below 1 counts as 1 (no array or object can open).
JsonParser* new_JSON_parser(const JsonConfig* config);

// The part of a parser that JSON_parser_char below reads and writes: whether the parser
// is inside a run of plain bytes (a number's digits, a string's ordinary text), and the
// text they are appended to. Such bytes are most of a document; taking them inline in
// the caller's loop, without a call into the full machine, keeps reading fast. The
// machine sets run after every byte it handles; the rest of the parser is private.
enum JsonPlainRun : uint8_t { JSON_RUN_NONE, JSON_RUN_DIGITS, JSON_RUN_TEXT };

struct JsonParserFront {
    JsonPlainRun run = JSON_RUN_NONE;
    JsonText text;
};

// The full byte machine, for every byte JSON_parser_char does not take inline.
int json_parser_step(JsonParser* parser, int byte);

// Non-zero when the byte was accepted, 0 on a syntax error. byte is 1 ... 255 (a zero
// byte is never accepted: the caller ends the input there). Once a byte is rejected,
// every later one is too.
inline int JSON_parser_char(JsonParser* parser, int byte) {
    // The parser begins with its front (a standard-layout first member).
    JsonParserFront* front = reinterpret_cast<JsonParserFront*>(parser);
    const bool plain = front->run == JSON_RUN_DIGITS
                           ? byte >= '0' && byte <= '9'
                           : front->run == JSON_RUN_TEXT && byte >= 0x20 && byte <= 0xFF && byte != '"' &&
                                 byte != '\\';
    if (plain && front->text.length < front->text.room) {
        front->text.data[front->text.length++] = static_cast<char>(byte);
        return 1;
    }
    return json_parser_step(parser, byte);
}

// Non-zero when the bytes fed so far form one complete document.
int JSON_parser_done(JsonParser* parser);
void delete_JSON_parser(JsonParser* parser);

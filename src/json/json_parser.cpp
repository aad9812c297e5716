// The byte machine of the JSON parser: one state per place in the grammar, a stack of
// open containers, and the text buffer of the string, key or number being read.
//
// Invariant: every state names exactly the bytes that can still continue a valid
// document, so the first byte that no state takes is the first byte after which the
// input can no longer become one. After a rejection the parser stays in STATE_ERROR.
//
// Speed: JSON_parser_char (inline, json_parser.h) appends the plain bytes of a run
// itself; json_parser_step takes the few frequent bytes that start or end a run; step()
// is the whole machine and handles every byte correctly on its own. The short paths
// only ever do what step() would do, and front.run is recomputed after every byte the
// machine sees, so a run never outlives its state.
#include "json/json_parser.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstddef>
#include <new>
#include <type_traits>

#include "core/fatal.h"
#include "json/json_parser_state.h"
#include "json/json_text.h"


// JSON_parser_char reaches front through a cast of the parser itself.
struct JsonParser {
    JsonParserFront front;  // first, so that JSON_parser_char can reach it
    JsonConfig config;
    ParserState state = STATE_START;
    ParserState comment_return = STATE_START;  // the state a comment stands in for
    // stack[0] is the document level; stack[top] the innermost open container.
    uint8_t* stack = nullptr;
    int top = 0;
    int stack_entries = 1;
    bool text_is_key = false;
    uint32_t hex_value = 0;
    int hex_digits = 0;
    uint32_t pending_high = 0;  // a \u high surrogate waiting for its low half, or 0
    const char* literal_rest = nullptr;  // letters of the literal still to come
    JsonEvent literal_event = JSON_EVENT_NULL;
    JsonValue value{};
};

static_assert(std::is_standard_layout_v<JsonParser> && offsetof(JsonParser, front) == 0,
              "JSON_parser_char reads the parser's front as its first member");

namespace {

const char EMPTY_TEXT[] = "";

bool is_white_space(int byte) { return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t'; }

bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }

// The states whose plain bytes JSON_parser_char may append without the machine: there
// the machine itself would do nothing else with them.
JsonPlainRun plain_run_of(ParserState state) {
    switch (state) {
        case STATE_INTEGER:
        case STATE_FRACTION:
        case STATE_EXPONENT: return JSON_RUN_DIGITS;
        case STATE_STRING: return JSON_RUN_TEXT;
        default: return JSON_RUN_NONE;
    }
}

int hex_digit_value(int byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

int reject(JsonParser* parser) {
    parser->state = STATE_ERROR;
    return 0;
}

// A callback result of 0 makes the byte that completed the event a syntax error.
int emit(JsonParser* parser, JsonEvent event) {
    if (parser->config.callback == nullptr) return 1;
    if (parser->config.callback(parser->config.callback_context, event, &parser->value) != 0) {
        return 1;
    }
    return reject(parser);
}

int emit_plain(JsonParser* parser, JsonEvent event) {
    parser->value.integer = 0;
    parser->value.text = EMPTY_TEXT;
    parser->value.text_length = 0;
    parser->value.text_truncated = false;
    return emit(parser, event);
}

int emit_text(JsonParser* parser, JsonEvent event) {
    json_text_finish(&parser->front.text);
    parser->value.integer = 0;
    parser->value.text = parser->front.text.data;
    parser->value.text_length = parser->front.text.length;
    parser->value.text_truncated = parser->front.text.truncated;
    return emit(parser, event);
}

int begin_comment(JsonParser* parser) {
    if (!parser->config.allow_comments) return reject(parser);
    parser->comment_return = parser->state;
    parser->state = STATE_COMMENT_OPEN;
    return 1;
}

int open_container(JsonParser* parser, ContainerKind kind) {
    // The document level holds stack[0]; the byte that would need one entry more than
    // the configured depth is rejected.
    if (parser->top + 1 >= parser->stack_entries) return reject(parser);
    parser->stack[++parser->top] = kind;
    if (kind == CONTAINER_ARRAY) {
        parser->state = STATE_ARRAY_FIRST;
        return emit_plain(parser, JSON_EVENT_ARRAY_BEGIN);
    }
    parser->state = STATE_OBJECT_FIRST;
    return emit_plain(parser, JSON_EVENT_OBJECT_BEGIN);
}

int close_container(JsonParser* parser, ContainerKind kind) {
    if (parser->stack[parser->top] != kind) return reject(parser);
    --parser->top;
    parser->state = parser->top == 0 ? STATE_DONE : STATE_AFTER_VALUE;
    return emit_plain(parser, kind == CONTAINER_ARRAY ? JSON_EVENT_ARRAY_END : JSON_EVENT_OBJECT_END);
}

void begin_text(JsonParser* parser, ParserState state, size_t limit) {
    json_text_start(&parser->front.text, limit);
    parser->state = state;
}

void begin_number(JsonParser* parser, int byte, ParserState state) {
    begin_text(parser, state, SIZE_MAX);
    json_text_push(&parser->front.text, static_cast<char>(byte));
}

void push_number_byte(JsonParser* parser, int byte, ParserState next) {
    json_text_push(&parser->front.text, static_cast<char>(byte));
    parser->state = next;
}

void begin_literal(JsonParser* parser, const char* rest, JsonEvent event) {
    parser->literal_rest = rest;
    parser->literal_event = event;
    parser->state = STATE_LITERAL;
}

// The bytes that may begin a value; '{' and '[' also at the top level.
int begin_value(JsonParser* parser, int byte) {
    switch (byte) {
        case '{': return open_container(parser, CONTAINER_OBJECT);
        case '[': return open_container(parser, CONTAINER_ARRAY);
        case '"':
            parser->text_is_key = false;
            begin_text(parser, STATE_STRING, parser->config.max_text_bytes);
            return 1;
        case '-': begin_number(parser, byte, STATE_MINUS); return 1;
        case '0': begin_number(parser, byte, STATE_ZERO); return 1;
        case 't': begin_literal(parser, "rue", JSON_EVENT_TRUE); return 1;
        case 'f': begin_literal(parser, "alse", JSON_EVENT_FALSE); return 1;
        case 'n': begin_literal(parser, "ull", JSON_EVENT_NULL); return 1;
        case '/': return begin_comment(parser);
        default:
            if (is_white_space(byte)) return 1;
            if (byte >= '1' && byte <= '9') {
                begin_number(parser, byte, STATE_INTEGER);
                return 1;
            }
            return reject(parser);
    }
}

int begin_key(JsonParser* parser, int byte) {
    if (byte == '"') {
        parser->text_is_key = true;
        begin_text(parser, STATE_STRING, parser->config.max_text_bytes);
        return 1;
    }
    if (byte == '/') return begin_comment(parser);
    if (is_white_space(byte)) return 1;
    return reject(parser);
}

int after_value(JsonParser* parser, int byte) {
    switch (byte) {
        case ',':
            parser->state = parser->stack[parser->top] == CONTAINER_ARRAY ? STATE_VALUE : STATE_KEY;
            return 1;
        case ']': return close_container(parser, CONTAINER_ARRAY);
        case '}': return close_container(parser, CONTAINER_OBJECT);
        case '/': return begin_comment(parser);
        default: return is_white_space(byte) ? 1 : reject(parser);
    }
}

// Whether after_value() would accept the byte, asked before a number's event so that
// the number comes out only once the byte after it is known to be good.
bool after_value_accepts(const JsonParser* parser, int byte) {
    switch (byte) {
        case ',': return true;
        case ']': return parser->stack[parser->top] == CONTAINER_ARRAY;
        case '}': return parser->stack[parser->top] == CONTAINER_OBJECT;
        case '/': return parser->config.allow_comments != 0;
        default: return is_white_space(byte);
    }
}

// The byte after a number in one of the states where the number may end.
int end_number(JsonParser* parser, int byte) {
    if (!after_value_accepts(parser, byte)) return reject(parser);
    const bool integer_form = parser->state == STATE_INTEGER || parser->state == STATE_ZERO;
    parser->state = STATE_AFTER_VALUE;
    int delivered = 0;
    if (integer_form) {
        // Integer literals beyond the signed 64-bit range go out as text like any
        // other number; "-0" is the integer 0.
        int64_t integer = 0;
        const char* first = parser->front.text.data;
        const char* last = first + parser->front.text.length;
        const auto [end, error] = std::from_chars(first, last, integer);
        if (error == std::errc{} && end == last) {
            json_text_finish(&parser->front.text);
            parser->value.integer = integer;
            parser->value.text = parser->front.text.data;
            parser->value.text_length = parser->front.text.length;
            parser->value.text_truncated = false;
            delivered = emit(parser, JSON_EVENT_INTEGER);
            if (!delivered) return 0;
        }
    }
    if (!delivered && !emit_text(parser, JSON_EVENT_FLOAT)) return 0;
    return after_value(parser, byte);
}

int end_string(JsonParser* parser) {
    const bool key = parser->text_is_key;
    parser->state = key ? STATE_COLON : STATE_AFTER_VALUE;
    return emit_text(parser, key ? JSON_EVENT_KEY : JSON_EVENT_STRING);
}

int string_byte(JsonParser* parser, int byte) {
    if (byte == '"') return end_string(parser);
    if (byte == '\\') {
        parser->state = STATE_ESCAPE;
        return 1;
    }
    if (byte < 0x20) return reject(parser);
    // Bytes of 0x80 and above are kept as they come: no UTF-8 check.
    json_text_push(&parser->front.text, static_cast<char>(byte));
    return 1;
}

int escape_byte(JsonParser* parser, int byte) {
    char decoded;
    switch (byte) {
        case '"': decoded = '"'; break;
        case '\\': decoded = '\\'; break;
        case '/': decoded = '/'; break;
        case 'b': decoded = '\b'; break;
        case 'f': decoded = '\f'; break;
        case 'n': decoded = '\n'; break;
        case 'r': decoded = '\r'; break;
        case 't': decoded = '\t'; break;
        case 'u':
            parser->hex_value = 0;
            parser->hex_digits = 0;
            parser->state = STATE_HEX;
            return 1;
        default: return reject(parser);
    }
    json_text_push(&parser->front.text, decoded);
    parser->state = STATE_STRING;
    return 1;
}

// A high surrogate that no low one follows is kept alone, as its three-byte form.
void flush_pending_high(JsonParser* parser) {
    json_text_push_code_point(&parser->front.text, parser->pending_high);
    parser->pending_high = 0;
    parser->state = STATE_STRING;
}

void end_hex_escape(JsonParser* parser) {
    const uint32_t unit = parser->hex_value;
    parser->state = STATE_STRING;
    if (parser->pending_high != 0) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            const uint32_t joined = 0x10000 + ((parser->pending_high - 0xD800) << 10) + (unit - 0xDC00);
            parser->pending_high = 0;
            json_text_push_code_point(&parser->front.text, joined);
            return;
        }
        flush_pending_high(parser);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        parser->pending_high = unit;
        parser->state = STATE_AFTER_HIGH;
        return;
    }
    json_text_push_code_point(&parser->front.text, unit);
}

int hex_byte(JsonParser* parser, int byte) {
    const int digit = hex_digit_value(byte);
    if (digit < 0) return reject(parser);
    parser->hex_value = parser->hex_value * 16 + static_cast<uint32_t>(digit);
    if (++parser->hex_digits == 4) end_hex_escape(parser);
    return 1;
}

int literal_byte(JsonParser* parser, int byte) {
    if (byte != *parser->literal_rest) return reject(parser);
    if (*++parser->literal_rest != '\0') return 1;
    parser->state = STATE_AFTER_VALUE;
    return emit_plain(parser, parser->literal_event);
}

__attribute__((noinline)) int step(JsonParser* parser, int byte) {
    switch (parser->state) {
        case STATE_STRING: return string_byte(parser, byte);
        case STATE_INTEGER:
        case STATE_FRACTION:
        case STATE_EXPONENT:
            if (is_digit(byte)) {
                push_number_byte(parser, byte, parser->state);
            } else if (parser->state != STATE_EXPONENT && (byte == 'e' || byte == 'E')) {
                push_number_byte(parser, byte, STATE_EXPONENT_MARK);
            } else if (parser->state == STATE_INTEGER && byte == '.') {
                push_number_byte(parser, byte, STATE_POINT);
            } else {
                return end_number(parser, byte);
            }
            return 1;
        case STATE_AFTER_VALUE: return after_value(parser, byte);
        case STATE_VALUE: return begin_value(parser, byte);
        case STATE_ARRAY_FIRST:
            if (byte == ']') return close_container(parser, CONTAINER_ARRAY);
            return begin_value(parser, byte);
        case STATE_OBJECT_FIRST:
            if (byte == '}') return close_container(parser, CONTAINER_OBJECT);
            return begin_key(parser, byte);
        case STATE_KEY: return begin_key(parser, byte);
        case STATE_COLON:
            if (byte == ':') {
                parser->state = STATE_VALUE;
                return 1;
            }
            if (byte == '/') return begin_comment(parser);
            return is_white_space(byte) ? 1 : reject(parser);
        case STATE_START:
            if (byte == '{' || byte == '[' || byte == '/' || is_white_space(byte)) {
                return begin_value(parser, byte);
            }
            return reject(parser);  // a lone scalar is no document here
        case STATE_DONE:
            if (byte == '/') return begin_comment(parser);
            return is_white_space(byte) ? 1 : reject(parser);
        case STATE_ESCAPE: return escape_byte(parser, byte);
        case STATE_HEX: return hex_byte(parser, byte);
        case STATE_AFTER_HIGH:
            if (byte == '\\') {
                parser->state = STATE_ESCAPE_AFTER_HIGH;
                return 1;
            }
            flush_pending_high(parser);
            return string_byte(parser, byte);
        case STATE_ESCAPE_AFTER_HIGH:
            if (byte == 'u') return escape_byte(parser, byte);  // keeps the high surrogate
            flush_pending_high(parser);
            return escape_byte(parser, byte);
        case STATE_MINUS:
            if (!is_digit(byte)) return reject(parser);
            push_number_byte(parser, byte, byte == '0' ? STATE_ZERO : STATE_INTEGER);
            return 1;
        case STATE_ZERO:
            if (byte != '.' && byte != 'e' && byte != 'E') return end_number(parser, byte);
            push_number_byte(parser, byte, byte == '.' ? STATE_POINT : STATE_EXPONENT_MARK);
            return 1;
        case STATE_POINT:
        case STATE_EXPONENT_SIGN:
            if (!is_digit(byte)) return reject(parser);
            push_number_byte(parser, byte, parser->state == STATE_POINT ? STATE_FRACTION : STATE_EXPONENT);
            return 1;
        case STATE_EXPONENT_MARK:
            if (byte != '+' && byte != '-' && !is_digit(byte)) return reject(parser);
            push_number_byte(parser, byte, is_digit(byte) ? STATE_EXPONENT : STATE_EXPONENT_SIGN);
            return 1;
        case STATE_LITERAL: return literal_byte(parser, byte);
        case STATE_COMMENT_OPEN:
            // A line comment ("//") is rejected here, at its second slash.
            if (byte != '*') return reject(parser);
            parser->state = STATE_COMMENT;
            return 1;
        case STATE_COMMENT:
            if (byte == '*') parser->state = STATE_COMMENT_STAR;
            return 1;
        case STATE_COMMENT_STAR:
            if (byte == '/') {
                parser->state = parser->comment_return;
            } else if (byte != '*') {
                parser->state = STATE_COMMENT;
            }
            return 1;
        case STATE_ERROR:
        case STATE_COUNT: return 0;
    }
    return reject(parser);
}

}  // namespace

void init_JSON_config(JsonConfig* config) {
    config->callback = nullptr;
    config->callback_context = nullptr;
    config->depth = 127;
    config->allow_comments = 0;
    config->handle_floats_manually = 0;
    config->max_text_bytes = 256;
}

JsonParser* new_JSON_parser(const JsonConfig* config) {
    JsonParser* parser = new (std::nothrow) JsonParser;
    if (parser == nullptr) fatal("Error allocating %zu bytes for the JSON parser!\n", sizeof(JsonParser));
    parser->config = *config;
    parser->stack_entries = config->depth < 1 ? 1 : config->depth;
    parser->stack = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(parser->stack_entries)));
    if (parser->stack == nullptr) {
        fatal("Error allocating %zu bytes for the JSON parser!\n", static_cast<size_t>(parser->stack_entries));
    }
    parser->stack[0] = CONTAINER_DOCUMENT;
    json_text_start(&parser->front.text, SIZE_MAX);
    const size_t initial = config->max_text_bytes < 256 ? 256 : config->max_text_bytes;
    json_text_reserve(&parser->front.text, initial < 4096 ? initial : 4096);
    return parser;
}

// The bytes inside a number that start or end a plain run come often enough to be
// taken here before the full machine, which would do the same with them: a value's
// first digit, the decimal point and the digit after it.
int json_parser_step(JsonParser* parser, int byte) {
    const ParserState state = parser->state;
    if ((state == STATE_VALUE || state == STATE_ARRAY_FIRST) && byte >= '1' && byte <= '9') {
        begin_number(parser, byte, STATE_INTEGER);
    } else if (state == STATE_INTEGER && byte == '.') {
        push_number_byte(parser, byte, STATE_POINT);
    } else if (state == STATE_POINT && is_digit(byte)) {
        push_number_byte(parser, byte, STATE_FRACTION);
    } else {
        // A zero byte, or anything that is no byte, never continues a document.
        const int accepted = byte <= 0 || byte > 0xFF ? reject(parser) : step(parser, byte);
        parser->front.run = plain_run_of(parser->state);
        return accepted;
    }
    parser->front.run = plain_run_of(parser->state);
    return 1;
}

int JSON_parser_done(JsonParser* parser) { return parser->state == STATE_DONE; }

void delete_JSON_parser(JsonParser* parser) {
    if (parser == nullptr) return;
    json_text_release(&parser->front.text);
    std::free(parser->stack);
    delete parser;
}

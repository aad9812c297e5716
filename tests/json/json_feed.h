// Feeding bytes to the JSON parser in tests, and a readable record of its events.
#pragma once

#include <cstdio>
#include <string>

#include "input/document_input.h"
#include "json/json_parser.h"

// The configuration the program run uses.
inline JsonConfig run_config(JsonCallback callback, void* context) {
    return document_parser_config(callback, context);
}

struct FeedResult {
    long rejected_at = -1;  // offset of the rejected byte, -1 when every byte was taken
    bool done = false;      // JSON_parser_done after the last byte (when none was rejected)
};

// JSON_parser_char, or json_parser_step: the machine without the inline path.
using ByteFunction = int (*)(JsonParser*, int);

// Feeds bytes up to the first zero byte, which ends the input as the program run does.
inline FeedResult feed(const JsonConfig& config, const std::string& input,
                       ByteFunction feed_byte = JSON_parser_char) {
    JsonParser* parser = new_JSON_parser(&config);
    FeedResult result;
    for (size_t offset = 0; offset < input.size() && input[offset] != '\0'; ++offset) {
        if (!feed_byte(parser, static_cast<unsigned char>(input[offset]))) {
            result.rejected_at = static_cast<long>(offset);
            break;
        }
    }
    if (result.rejected_at < 0) result.done = JSON_parser_done(parser) != 0;
    delete_JSON_parser(parser);
    return result;
}

// Writes text bytes outside printable ASCII as \xHH so that a record shows every byte.
inline std::string visible_text(const char* text, size_t length) {
    std::string shown;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

// One word per event, separated by spaces: [ ] { } null true false, i:<integer>,
// f:<text>, s:<text>, k:<text>; a text that was cut short ends in "~".
struct EventRecord {
    std::string events;
    bool terminated = true;  // every text had a zero byte after its kept bytes
};

inline int record_event(void* context, int event, const JsonValue* value) {
    EventRecord& record = *static_cast<EventRecord*>(context);
    if (!record.events.empty()) record.events += ' ';
    auto add_text = [&](const char* tag) {
        record.events += tag;
        record.events += visible_text(value->text, value->text_length);
        if (value->text_truncated) record.events += '~';
        if (value->text[value->text_length] != '\0') record.terminated = false;
    };
    switch (event) {
        case JSON_EVENT_ARRAY_BEGIN: record.events += '['; break;
        case JSON_EVENT_ARRAY_END: record.events += ']'; break;
        case JSON_EVENT_OBJECT_BEGIN: record.events += '{'; break;
        case JSON_EVENT_OBJECT_END: record.events += '}'; break;
        case JSON_EVENT_NULL: record.events += "null"; break;
        case JSON_EVENT_TRUE: record.events += "true"; break;
        case JSON_EVENT_FALSE: record.events += "false"; break;
        case JSON_EVENT_INTEGER: record.events += "i:" + std::to_string(value->integer); break;
        case JSON_EVENT_FLOAT: add_text("f:"); break;
        case JSON_EVENT_STRING: add_text("s:"); break;
        case JSON_EVENT_KEY: add_text("k:"); break;
        default: record.events += "?"; break;
    }
    return 1;
}

// The parser's one text buffer: the decoded text of the string or key being read, or
// the text of the number being read (never both at once).
//
// A string keeps at most `limit` bytes and notes that more followed, so a string of a
// gigabyte costs no more memory than its kept prefix; a number has no limit, since its
// conversion needs the whole text. The buffer grows by doubling and is reused for every
// text, so reading allocates nothing once it has reached the longest text kept.
#pragma once

#include <cstddef>
#include <cstdint>

struct JsonText {
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;  // bytes of text data can hold, its terminating zero byte aside
    size_t limit = 0;     // bytes of the current text that are kept
    size_t room = 0;      // the smaller of capacity and limit: the fast path's bound
    bool truncated = false;
};

void json_text_reserve(JsonText* text, size_t capacity);
void json_text_release(JsonText* text);
// Grows the buffer or, at the limit, drops the byte and sets truncated.
void json_text_push_slow(JsonText* text, char byte);

inline void json_text_start(JsonText* text, size_t limit) {
    text->length = 0;
    text->truncated = false;
    text->limit = limit;
    text->room = text->capacity < limit ? text->capacity : limit;
}

inline void json_text_push(JsonText* text, char byte) {
    if (text->length < text->room) {
        text->data[text->length++] = byte;
        return;
    }
    json_text_push_slow(text, byte);
}

// Code units of the Basic Multilingual Plane, unpaired surrogates included, take one to
// three bytes; a joined surrogate pair (above 0xFFFF) takes four.
inline void json_text_push_code_point(JsonText* text, uint32_t code_point) {
    if (code_point < 0x80) {
        json_text_push(text, static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        json_text_push(text, static_cast<char>(0xC0 | (code_point >> 6)));
        json_text_push(text, static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        json_text_push(text, static_cast<char>(0xE0 | (code_point >> 12)));
        json_text_push(text, static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        json_text_push(text, static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        json_text_push(text, static_cast<char>(0xF0 | (code_point >> 18)));
        json_text_push(text, static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        json_text_push(text, static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        json_text_push(text, static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

// Zero-terminates the text after its kept bytes; the buffer always has room for it.
inline void json_text_finish(JsonText* text) { text->data[text->length] = '\0'; }

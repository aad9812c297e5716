/*
 * Grows and frees the parser's text buffer; the header's inline push comes here only once length
 * reaches room, either to enlarge the buffer or to drop the byte at the limit.
 */
#include "json/json_text.h"

#include <cstdlib>

#include "core/fatal.h"

void json_text_reserve(JsonText* text, size_t capacity) {
    // One byte beyond the capacity holds the terminating zero.
    char* grown = static_cast<char*>(std::realloc(text->data, capacity + 1));
    if (grown == nullptr) fatal("Error allocating %zu bytes for JSON text!\n", capacity + 1);
    text->data = grown;
    text->capacity = capacity;
    text->room = capacity < text->limit ? capacity : text->limit;
}

void json_text_release(JsonText* text) {
    std::free(text->data);
    *text = JsonText{};
}

void json_text_push_slow(JsonText* text, char byte) {
    if (text->length >= text->limit) {
        text->truncated = true;
        return;
    }
    // From an empty buffer with limit 256, capacity goes 64, 128, 256.
    size_t wanted = text->capacity < 32 ? 64 : text->capacity * 2;
    if (wanted > text->limit) wanted = text->limit;
    json_text_reserve(text, wanted);
    text->data[text->length++] = byte;
}

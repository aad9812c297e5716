#include "input/text_field.h"

#include <cstring>

namespace {

bool is_continuation_byte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes of the UTF-8 character that this lead byte opens (1 for ASCII and for bytes
// that open no character, which are kept as single bytes).
size_t utf8_sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

size_t kept_text_length(const char* text, size_t length, size_t capacity) {
    const void* zero = std::memchr(text, '\0', length);
    if (zero != nullptr) length = static_cast<size_t>(static_cast<const char*>(zero) - text);
    if (length <= capacity) return length;

    // Find the start of the last character that begins before the cut; drop it if it
    // runs past the cut.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t start = capacity;
    int steps = 0;
    while (start > 0 && steps < 4) {
        --start;
        ++steps;
        if (!is_continuation_byte(bytes[start])) {
            const size_t needed = utf8_sequence_length(bytes[start]);
            if (needed > 1 && start + needed > capacity && needed >= static_cast<size_t>(steps)) {
                return start;
            }
            break;
        }
    }
    return capacity;
}

void store_text_field(char* field, size_t capacity, const char* text, size_t length) {
    const size_t kept = kept_text_length(text, length, capacity);
    std::memcpy(field, text, kept);
    std::memset(field + kept, 0, capacity - kept);
}

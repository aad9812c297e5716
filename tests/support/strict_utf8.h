// A strict UTF-8 check of the bytes the tool writes, as strict readers apply it: every
// character in its shortest form, no surrogate code points, nothing beyond U+10FFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The offset of the first byte that does not belong to a valid character, or npos.
inline size_t first_invalid_utf8(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t length = 1;
        uint32_t code_point = lead;
        uint32_t smallest = 0;
        if (lead >= 0xF0) {
            length = 4, code_point = lead & 0x07u, smallest = 0x10000;
        } else if (lead >= 0xE0) {
            length = 3, code_point = lead & 0x0Fu, smallest = 0x800;
        } else if (lead >= 0xC0) {
            length = 2, code_point = lead & 0x1Fu, smallest = 0x80;
        } else if (lead >= 0x80) {
            return at;
        }
        if (lead >= 0xF8 || text.size() - at < length) return at;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0) != 0x80) return at;
            code_point = (code_point << 6) | (next & 0x3Fu);
        }
        if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
            return at;
        }
        at += length;
    }
    return std::string::npos;
}

#include "utf8_text.h"

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Bytes that the well-formed sequence at text[i] takes; 0 when none starts there, and
// then `ill_formed` is how many bytes the replacement covers.
size_t sequence_length(std::string_view text, size_t i, size_t& ill_formed) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    ill_formed = 1;
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (lead == 0xED) high = 0x9F;
    // An encoded surrogate (ED A0..BF 80..BF) is one character that has no place in
    // UTF-8: replaced whole.
    if (lead == 0xED && i + 2 < text.size() && byte(i + 1) >= 0xA0 && (byte(i + 2) & 0xC0) == 0x80) {
        ill_formed = 3;
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char next = byte(i + k);
        const bool fits = k == 1 ? next >= low && next <= high : (next & 0xC0) == 0x80;
        if (!fits) return 0;
        ill_formed = k + 1;
    }
    return length;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t ill_formed = 0;
        const size_t length = sequence_length(text, i, ill_formed);
        if (length == 0) {
            result += REPLACEMENT;
            i += ill_formed;
        } else {
            result.append(text, i, length);
            i += length;
        }
    }
    return result;
}

bool is_valid_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t ill_formed = 0;
        const size_t length = sequence_length(text, i, ill_formed);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

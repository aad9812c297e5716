#include "svg_text.h"

#include <cmath>
#include <cstdio>

std::string fixed_decimals(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    // Sized by a first call: the largest doubles have over 300 digits before the point.
    const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string result(static_cast<size_t>(length), '\0');
    std::snprintf(result.data(), result.size() + 1, "%.*f", decimals, value);
    if (result.find_first_not_of("-0.") == std::string::npos && result[0] == '-') result.erase(0, 1);
    return result;
}

std::string num(double value, int decimals) {
    std::string result = fixed_decimals(value, decimals);
    if (result.find('.') != std::string::npos) {
        while (result.back() == '0') result.pop_back();
        if (result.back() == '.') result.pop_back();
    }
    return result;
}

namespace {

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when the bytes
// there do not form one (identifiers are cut at a byte count and may end mid-character).
size_t utf8_sequence_length(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    const unsigned char second = byte(i + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}

}  // namespace

std::string xml_escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const size_t length = utf8_sequence_length(text, i);
        if (length == 0) {
            escaped += '?';
            ++i;
            continue;
        }
        if (length > 1) {
            // U+FFFE and U+FFFF are well-formed UTF-8 but no XML characters.
            const bool non_character = length == 3 && text.compare(i, 2, "\xEF\xBF") == 0 &&
                                       static_cast<unsigned char>(text[i + 2]) >= 0xBE;
            if (non_character) escaped += '?';
            else escaped.append(text, i, length);
            i += length;
            continue;
        }
        ++i;
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default:
                // XML allows no control characters but tab and the line breaks.
                const bool control = static_cast<unsigned char>(c) < 0x20 && c != '\t' &&
                                     c != '\n' && c != '\r';
                escaped += control ? ' ' : c;
        }
    }
    return escaped;
}

size_t text_characters(const std::string& text) {
    size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters;
}

std::string shorten_text(const std::string& text, size_t max_characters) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > max_characters) return text.substr(0, i) + "\xE2\x80\xA6";
    }
    return text;
}

// Telling well-formed UTF-8 apart from the other bytes a stored text field may hold.
//
// The reader keeps bytes of 0x80 and above as they come and stores a \u escape of an
// unpaired surrogate as its three-byte form (ED A0..BF 80..BF), which is not UTF-8. The
// writer takes that form for the surrogate it stands for, whether it came from an escape
// or from raw bytes: the two cannot be told apart once stored.
#pragma once

#include <cstddef>
#include <cstdint>

enum class Utf8Kind : uint8_t {
    character,  // a well-formed character: shortest form, not a surrogate, at most U+10FFFF
    surrogate,  // the three-byte form of a surrogate code point, U+D800 ... U+DFFF
    invalid,    // a byte that begins neither: it stands alone
};

struct Utf8Unit {
    Utf8Kind kind;
    int bytes;  // 1 for an invalid byte
};

// What begins at text[at] (at < length), for a byte of 0x80 and above or any other.
inline Utf8Unit utf8_unit_at(const unsigned char* text, size_t at, size_t length) {
    const unsigned char lead = text[at];
    if (lead < 0x80) return {Utf8Kind::character, 1};
    const size_t left = length - at;
    auto continues = [&](size_t k) { return k < left && (text[at + k] & 0xC0) == 0x80; };
    constexpr Utf8Unit INVALID{Utf8Kind::invalid, 1};
    if (lead >= 0xC2 && lead <= 0xDF) return continues(1) ? Utf8Unit{Utf8Kind::character, 2} : INVALID;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continues(1) || !continues(2)) return INVALID;
        const unsigned char second = text[at + 1];
        if (lead == 0xE0 && second < 0xA0) return INVALID;  // overlong
        if (lead == 0xED && second >= 0xA0) return {Utf8Kind::surrogate, 3};
        return {Utf8Kind::character, 3};
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continues(1) || !continues(2) || !continues(3)) return INVALID;
        const unsigned char second = text[at + 1];
        if (lead == 0xF0 && second < 0x90) return INVALID;   // overlong
        if (lead == 0xF4 && second >= 0x90) return INVALID;  // beyond U+10FFFF
        return {Utf8Kind::character, 4};
    }
    return INVALID;  // a continuation byte, C0, C1 or F5 ... FF
}

// The code point of a three-byte form (a surrogate, for Utf8Kind::surrogate).
inline uint32_t three_byte_code_point(const unsigned char* bytes) {
    return (uint32_t{bytes[0] & 0x0Fu} << 12) | (uint32_t{bytes[1] & 0x3Fu} << 6) | (bytes[2] & 0x3Fu);
}

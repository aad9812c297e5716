/*
 * Encodes bytes as base64 in groups of three, either into one string or chunk by chunk into an
 * output file.
 */
#include "base64_text.h"

#include "output_file.h"

namespace {

constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends the text of up to three bytes.
void append_group(std::string& text, const uint8_t* bytes, size_t count) {
    // Absent bytes count as zero bits: the single byte 77 gives digits 19 and 16, then two padding
    // signs, so TQ==. The first byte is read unconditionally, so count must be at least 1.
    const uint32_t group = (uint32_t{bytes[0]} << 16) | (count > 1 ? uint32_t{bytes[1]} << 8 : 0) |
                           (count > 2 ? uint32_t{bytes[2]} : 0);
    text += DIGITS[(group >> 18) & 63];
    text += DIGITS[(group >> 12) & 63];
    text += count > 1 ? DIGITS[(group >> 6) & 63] : '=';
    text += count > 2 ? DIGITS[group & 63] : '=';
}

}  // namespace

std::string base64_text(const uint8_t* bytes, size_t count) {
    std::string text;
    text.reserve((count + 2) / 3 * 4);
    for (size_t i = 0; i < count; i += 3) append_group(text, bytes + i, count - i < 3 ? count - i : 3);
    return text;
}

void put_base64(OutputFile& out, const uint8_t* bytes, size_t count) {
    // A full chunk of 49152 bytes becomes 65536 characters.
    constexpr size_t CHUNK = 3 * 16384;  // whole groups, so only the last one pads
    for (size_t begin = 0; begin < count; begin += CHUNK) {
        const size_t length = count - begin < CHUNK ? count - begin : CHUNK;
        out.put(base64_text(bytes + begin, length));
    }
}

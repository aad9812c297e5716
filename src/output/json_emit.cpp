/*
 * Turns numbers and stored text into JSON tokens and appends them to standard output. Numbers are
 * formatted into a stack buffer first, and the returned length says how much of it to write, since
 * no terminator is added. Text goes out in runs: a scan passes over bytes that stay as they are,
 * and a byte to escape or replace first flushes the run before it.
 */
#include "output/json_emit.h"

#include <cmath>

#include "core/records.h"
#include "output/utf8_scan.h"

void emit_int(int32_t value) {
    char text[12];
    stdout_write(text, format_int(value, text));
}

size_t format_json_float(float value, NumberFormat format, char* out) {
    // Both formatters below need a finite value, so NaN and the infinities must leave here.
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return 4;
    }
    if (format == NumberFormat::exact) return format_shortest(value, out);
    return format_fixed6(static_cast<double>(value), out);
}

void emit_float(float value, NumberFormat format) {
    char text[JSON_FLOAT_MAX_BYTES];
    stdout_write(text, format_json_float(value, format, text));
}

namespace {

const char HEX[] = "0123456789abcdef";

void emit_u_escape(uint32_t code_unit) {
    const char escape[6] = {'\\', 'u', HEX[(code_unit >> 12) & 0xF], HEX[(code_unit >> 8) & 0xF],
                            HEX[(code_unit >> 4) & 0xF], HEX[code_unit & 0xF]};
    stdout_write(escape, sizeof escape);
}

void emit_short_escape(unsigned char byte) {
    switch (byte) {
        case '"': stdout_write("\\\"", 2); break;
        case '\\': stdout_write("\\\\", 2); break;
        case '\b': stdout_write("\\b", 2); break;
        case '\f': stdout_write("\\f", 2); break;
        case '\n': stdout_write("\\n", 2); break;
        case '\r': stdout_write("\\r", 2); break;
        case '\t': stdout_write("\\t", 2); break;
        default: emit_u_escape(byte);
    }
}

}  // namespace

void emit_string_contents(const char* field, int capacity) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    const auto length = static_cast<size_t>(stored_text_length(field, capacity));
    // The bytes from plain_from up to i are scanned but not yet written. For a"b, the quote at i =
    // 1 flushes a, writes its escape and moves plain_from to 2; the write after the loop sends b.
    size_t plain_from = 0;
    size_t i = 0;
    while (i < length) {
        const unsigned char byte = bytes[i];
        if (byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\') {
            ++i;
            continue;
        }
        // A byte below 0x80 here is one to escape; from 0x80 on, a character stays as stored.
        const Utf8Unit unit = byte < 0x80 ? Utf8Unit{Utf8Kind::invalid, 1} : utf8_unit_at(bytes, i, length);
        if (unit.kind == Utf8Kind::character) {
            i += static_cast<size_t>(unit.bytes);
            continue;
        }
        stdout_write(field + plain_from, i - plain_from);
        if (byte < 0x80) {
            emit_short_escape(byte);
        } else if (unit.kind == Utf8Kind::surrogate) {
            emit_u_escape(three_byte_code_point(bytes + i));
        } else {
            stdout_write("\xEF\xBF\xBD", 3);  // U+FFFD
        }
        // An invalid unit is one byte long, so the byte after it is examined afresh.
        i += static_cast<size_t>(unit.bytes);
        plain_from = i;
    }
    stdout_write(field + plain_from, length - plain_from);
}

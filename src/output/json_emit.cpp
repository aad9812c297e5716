#include "output/json_emit.h"

#include <cmath>

#include "core/records.h"
#include "output/fixed_format.h"

void emit_int(int32_t value) {
    char text[12];
    stdout_write(text, format_int(value, text));
}

void emit_float(float value) {
    if (!std::isfinite(value)) {
        stdout_write("null", 4);
        return;
    }
    char text[FIXED6_MAX_BYTES];
    stdout_write(text, format_fixed6(static_cast<double>(value), text));
}

void emit_string_contents(const char* field, int capacity) {
    static const char HEX[] = "0123456789abcdef";
    const int length = stored_text_length(field, capacity);
    int plain_from = 0;
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
        stdout_write(field + plain_from, static_cast<size_t>(i - plain_from));
        plain_from = i + 1;
        switch (byte) {
            case '"': stdout_write("\\\"", 2); break;
            case '\\': stdout_write("\\\\", 2); break;
            case '\b': stdout_write("\\b", 2); break;
            case '\f': stdout_write("\\f", 2); break;
            case '\n': stdout_write("\\n", 2); break;
            case '\r': stdout_write("\\r", 2); break;
            case '\t': stdout_write("\\t", 2); break;
            default: {
                const char escape[6] = {'\\', 'u', '0', '0', HEX[byte >> 4], HEX[byte & 0xF]};
                stdout_write(escape, sizeof escape);
            }
        }
    }
    stdout_write(field + plain_from, static_cast<size_t>(length - plain_from));
}

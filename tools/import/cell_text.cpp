/*
 * Walks text one UTF-8 unit at a time, either to find the first byte that begins no valid
 * character or to turn a cell into printable text for a message. check_utf8 joins the two: it
 * searches first, and only a bad byte makes it render the text and end the process.
 */
#include "cell_text.h"

#include <cstdio>

#include "core/fatal.h"
#include "output/utf8_scan.h"

namespace {

// Bytes of a cell shown before it is cut.
constexpr size_t SHOWN_BYTES = 40;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

size_t first_invalid_utf8(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const Utf8Unit unit = utf8_unit_at(bytes_of(text), at, text.size());
        if (unit.kind != Utf8Kind::character) return at;
        at += static_cast<size_t>(unit.bytes);
    }
    return std::string_view::npos;
}

std::string shown_cell(std::string_view cell) {
    std::string shown;
    size_t at = 0;
    // The limit counts bytes of the cell, not of the result: 40 zero bytes show as 80 characters,
    // and a character that starts at byte 39 is still copied whole.
    while (at < cell.size() && at < SHOWN_BYTES) {
        const unsigned char byte = bytes_of(cell)[at];
        const Utf8Unit unit = utf8_unit_at(bytes_of(cell), at, cell.size());
        if (byte >= 0x80 && unit.kind == Utf8Kind::character) {
            shown.append(cell.substr(at, static_cast<size_t>(unit.bytes)));
            at += static_cast<size_t>(unit.bytes);
            continue;
        }
        // A byte that begins no valid character is passed alone, so a valid one right after it is
        // still recognised.
        ++at;
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
        } else if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\r') {
            shown += "\\r";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte == 0) {
            shown += "\\0";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        }
    }
    if (at < cell.size()) shown += "...";
    return shown;
}

void check_utf8(const std::string& text, const char* what, const std::string& place, const char* remedy) {
    const size_t bad = first_invalid_utf8(text);
    if (bad == std::string_view::npos) return;
    fatal("Error: %s: the %s '%s' is not UTF-8 (byte %zu); %s\n", place.c_str(), what, shown_cell(text).c_str(),
          bad + 1, remedy);
}

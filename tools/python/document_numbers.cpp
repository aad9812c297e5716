/*
 * Reads the floating-point numbers out of a result document's text, or writes the text again with
 * other numbers in their place. Both directions share walk_document, so they meet the same numbers
 * in the same order, and floats taken from a document can be put back by position. The walk is no
 * full JSON parser: it tracks the latest member name and whether it is inside a list of floats,
 * and passes other bytes through unchanged.
 */
#include "document_numbers.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>


namespace {

bool holds_floats(std::string_view key) { return key == "trk" || key == "weight"; }

bool is_float_member(std::string_view key) {
    return key == "cuts" || key == "minCommon" || key == "distance";
}

bool is_number_byte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Walks the document once. Bytes outside the float numbers go to copied(begin, end),
// each float number's text to number(text); strings are passed over whole, so that no
// identifier or name can look like a member.
template <typename Copied, typename Number>
void walk_document(std::string_view document, Copied copied, Number number) {
    std::string_view key;  // the member whose value the walk is in
    bool in_float_list = false;
    size_t copied_from = 0;
    size_t at = 0;
    while (at < document.size()) {
        const char c = document[at];
        if (c == '"') {
            size_t end = at + 1;
            while (end < document.size() && document[end] != '"') end += document[end] == '\\' ? 2 : 1;
            // Also catches a text that ends in a backslash, where the skip by two steps past the
            // end.
            if (end >= document.size()) throw std::invalid_argument("a string without its end");
            const std::string_view contents = document.substr(at + 1, end - at - 1);
            at = end + 1;
            // Only a string with a colon directly after it becomes the key; string values leave
            // the current key in place.
            if (at < document.size() && document[at] == ':') key = contents;
            continue;
        }
        if (c == '[') in_float_list = holds_floats(key);
        if (c == ']') in_float_list = false;
        const bool starts_value = is_number_byte(c) || c == 'n';
        if (starts_value && (in_float_list || is_float_member(key))) {
            size_t end = at;
            if (c == 'n') {
                end = at + 4;
            } else {
                while (end < document.size() && is_number_byte(document[end])) ++end;
            }
            copied(copied_from, at);
            number(document.substr(at, end - at));
            at = copied_from = end;
            // A single-valued member is done after one number, whereas in a list the numbers go on
            // until the closing bracket.
            if (!in_float_list) key = {};
            continue;
        }
        ++at;
    }
    copied(copied_from, document.size());
}

float float_of_text(std::string_view text) {
    if (text == "null") return std::nanf("");
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, value);
    // Requires the whole text to be consumed, so "1-2", which is made of number bytes only, is
    // rejected rather than read as 1.
    if (read.ec != std::errc() || read.ptr != end) {
        throw std::invalid_argument("'" + std::string(text) + "' is not a number");
    }
    return value;
}

}  // namespace

void append_number(std::string& text, float value, NumberFormat form) {
    // The result writer's own formatting, so that the texts are the tool's byte for byte.
    char piece[JSON_FLOAT_MAX_BYTES];
    text.append(piece, format_json_float(value, form, piece));
}

std::vector<float> result_document_floats(std::string_view document) {
    std::vector<float> floats;
    walk_document(document, [](size_t, size_t) {}, [&](std::string_view text) { floats.push_back(float_of_text(text)); });
    return floats;
}

std::string result_document_with_floats(std::string_view document, const float* floats, size_t count,
                                        NumberFormat form) {
    std::string text;
    text.reserve(document.size() + document.size() / 4);
    size_t used = 0;
    walk_document(
        document, [&](size_t begin, size_t end) { text.append(document.substr(begin, end - begin)); },
        [&](std::string_view) {
            // Checked before the read, so that floats is never indexed past count; the check after
            // the walk catches leftover values.
            if (used == count) throw std::invalid_argument("the document holds more numbers than given");
            append_number(text, floats[used++], form);
        });
    if (used != count) throw std::invalid_argument("the document holds fewer numbers than given");
    return text;
}

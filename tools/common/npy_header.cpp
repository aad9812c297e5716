/*
 * Writes and parses the header of .npy files. npy_header builds the preamble and a padded
 * dictionary, while read_npy_dictionary takes the dictionary text alone and walks it with a cursor
 * whose take functions skip blanks first and report a mismatch by returning false.
 */
#include "npy_header.h"

std::string npy_header(const char* descr, const std::vector<uint64_t>& shape) {
    std::string dictionary = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (";
    for (size_t i = 0; i < shape.size(); ++i) {
        dictionary += std::to_string(shape[i]);
        // A single dimension needs the trailing comma, as "(3)" is a plain number in Python and
        // "(3,)" a tuple.
        if (i + 1 < shape.size() || shape.size() == 1) dictionary += ",";
        if (i + 1 < shape.size()) dictionary += " ";
    }
    dictionary += "), }";
    const size_t fixed = 10;  // magic (6), version (2), header length (2)
    const size_t total = fixed + dictionary.size() + 1;
    // Pads the whole header, newline included, to a multiple of 64 bytes. Descr "<f4" with shape
    // (3,) gives 57 characters, so total is 68, 60 spaces follow and the header has 128 bytes.
    dictionary.append((64 - total % 64) % 64, ' ');
    dictionary += '\n';
    std::string header = "\x93NUMPY";
    header += '\x01';
    // Added as a char, because a string literal holding only a zero byte would append nothing.
    header += '\x00';
    const size_t length = dictionary.size();
    // The length is stored low byte first in two bytes, so it must stay below 65536.
    header += static_cast<char>(length & 0xFF);
    header += static_cast<char>(length >> 8);
    return header + dictionary;
}

namespace {

// A cursor over the dictionary's text, a Python literal.
struct LiteralText {
    std::string_view text;
    size_t at = 0;

    void skip_space() {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
    }
    bool take(char c) {
        skip_space();
        if (at >= text.size() || text[at] != c) return false;
        ++at;
        return true;
    }
    bool take_word(std::string_view word) {
        skip_space();
        // The cursor never passes the end of the text, so substr cannot throw here.
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }
    // A string between single or double quotation marks, without escapes.
    bool take_string(std::string& out) {
        skip_space();
        if (at >= text.size() || (text[at] != '\'' && text[at] != '"')) return false;
        const char quote = text[at];
        const size_t close = text.find(quote, at + 1);
        if (close == std::string_view::npos) return false;
        out = std::string(text.substr(at + 1, close - at - 1));
        at = close + 1;
        return true;
    }
    // A tuple of whole numbers: (), (3,), (3, 10), (3, 10,).
    bool take_shape(std::vector<uint64_t>& shape) {
        if (!take('(')) return false;
        while (!take(')')) {
            skip_space();
            uint64_t n = 0;
            size_t digits = 0;
            for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
                // Checked before multiplying: n is below 2^40 here, so ten times n plus a digit
                // fits easily in 64 bits.
                if (n >= (uint64_t{1} << 40)) return false;
                n = n * 10 + static_cast<uint64_t>(text[at] - '0');
            }
            if (digits == 0) return false;
            shape.push_back(n);
            // Without a comma the tuple must close at once; after one, the loop condition accepts
            // the closing parenthesis, which allows "(3, 10,)".
            if (!take(',')) return take(')');
        }
        return true;
    }
};

// A key as a message shows it: printable ASCII, cut short.
std::string shown_key(const std::string& key) {
    std::string shown;
    for (const char c : key.substr(0, 40)) shown += c >= ' ' && c <= '~' ? c : '?';
    return key.size() > 40 ? shown + "..." : shown;
}

}  // namespace

bool read_npy_dictionary(std::string_view text, NpyDictionary& dictionary, std::string& fault) {
    LiteralText literal{text};
    static const char* const KEYS[] = {"descr", "fortran_order", "shape"};
    bool seen[3] = {false, false, false};
    // The general message stands for any failure that sets no more specific one, so fault has a
    // meaning only when the result is false.
    fault = "a .npy header that cannot be read";
    if (!literal.take('{')) return false;
    while (!literal.take('}')) {
        std::string key;
        if (!literal.take_string(key) || !literal.take(':')) return false;
        size_t k = 0;
        while (k < 3 && key != KEYS[k]) ++k;
        if (k == 3) {
            fault = "the .npy header has an unknown key '" + shown_key(key) + "'";
            return false;
        }
        // Keys may come in any order, but each only once.
        if (seen[k]) {
            fault = "the .npy header gives '" + key + "' twice";
            return false;
        }
        seen[k] = true;
        bool read = false;
        if (k == 0) read = literal.take_string(dictionary.descr);
        if (k == 1) {
            // A failed take_word consumes no part of the word, so "False" can be tried at the same
            // place.
            dictionary.fortran_order = literal.take_word("True");
            read = dictionary.fortran_order || literal.take_word("False");
        }
        if (k == 2) {
            read = literal.take_shape(dictionary.shape);
            if (!read) fault = "a .npy shape that cannot be read";
        }
        if (!read) return false;
        // The comma after the last entry is optional; without one the dictionary has to end here.
        if (!literal.take(',')) {
            if (!literal.take('}')) return false;
            break;
        }
    }
    // Padding spaces and the final newline may follow the brace, nothing else.
    literal.skip_space();
    if (literal.at != text.size()) return false;
    for (size_t k = 0; k < 3; ++k) {
        if (!seen[k]) {
            fault = std::string("the .npy header has no '") + KEYS[k] + "'";
            return false;
        }
    }
    return true;
}

/*
 * Turns option text into numbers with std::from_chars, which ignores the locale and skips no
 * leading blanks. Text that is not entirely a number goes to fatal, and the list form passes each
 * piece through the single-number check.
 */
#include "argument_numbers.h"

#include <charconv>
#include <cmath>

#include "core/fatal.h"

int64_t whole_number_argument(const std::string& option, const std::string& text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, value);
    if (text.empty() || r.ec != std::errc() || r.ptr != end) {
        fatal("Error: %s: not a whole number: '%s'\n", option.c_str(), text.c_str());
    }
    return value;
}

double decimal_argument(const std::string& option, const std::string& text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, value);
    // from_chars also accepts "inf" and "nan", so finiteness needs its own test.
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) {
        fatal("Error: %s: not a finite number: '%s'\n", option.c_str(), text.c_str());
    }
    return value;
}

std::vector<int64_t> whole_number_list_argument(const std::string& option, const std::string& text) {
    std::vector<int64_t> values;
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        // At the last piece comma is npos and substr stops at the end of the text. "34," leaves an
        // empty last piece, which is rejected.
        values.push_back(whole_number_argument(option, text.substr(from, comma - from)));
        if (comma == std::string::npos) return values;
        from = comma + 1;
    }
}

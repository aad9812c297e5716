#include "app/command_line.h"

#include <cstring>

#include "app/usage.h"
#include "core/fatal.h"

namespace {

// Leading white space, an optional sign and at least one decimal digit, and nothing
// after them. Like the document's counts, the value keeps the low 32 bits of the
// number written, however long: arithmetic modulo 2^32 keeps them exactly.
bool read_count(const char* text, int32_t& count) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (*text < '0' || *text > '9') return false;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
    if (*text != '\0') return false;
    count = static_cast<int32_t>(negative ? 0u - value : value);
    return true;
}

[[noreturn]] void usage_error(const char* problem, const char* argument) {
    fatal("Error: %s '%s'\n%s", problem, argument, USAGE_LINE);
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        int32_t count = 0;
        if (read_count(argument, count)) {
            // With three or more counts only the first is used.
            if (line.count_arguments < 2) line.counts[line.count_arguments] = count;
            ++line.count_arguments;
        } else if (!options_ended && argument[0] == '-' && argument[1] != '\0') {
            if (std::strcmp(argument, "--") == 0) {
                options_ended = true;
            } else if (std::strcmp(argument, "--quiet") == 0) {
                line.quiet = true;
            } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
                line.help = true;
            } else if (std::strcmp(argument, "--version") == 0) {
                line.version = true;
            } else if (std::strcmp(argument, "--exact-numbers") == 0) {
                line.exact_numbers = true;
            } else if (std::strcmp(argument, "-o") == 0 || std::strcmp(argument, "--output") == 0) {
                if (i + 1 == argc) usage_error("no file name after", argument);
                if (line.output_path != nullptr) usage_error("a second output file", argv[i + 1]);
                line.output_path = argv[++i];
            } else {
                usage_error("unknown option", argument);
            }
        } else {
            if (line.input_path != nullptr) usage_error("a second input document", argument);
            line.input_path = argument;
        }
    }
    return line;
}

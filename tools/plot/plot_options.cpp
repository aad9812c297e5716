#include "plot_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"

const char* const PLOT_USAGE =
    "Usage: aligncluster-plot [-o FILE] [--track N] [--profiles LIST] [RESULT]\n"
    "\n"
    "Draws a result document of aligncluster as one self-contained SVG picture: the\n"
    "dendrogram of the merges, and for every track index a heatmap with one row per\n"
    "input sequence in the dendrogram's leaf order, each row placed at its alignment\n"
    "shift in the frame of the tree and reversed where the sequence is mirrored.\n"
    "Joins lie at height = top - distance (top: the larger of 0 and the highest merge\n"
    "score), so better-scoring merges join lower.\n"
    "\n"
    "  RESULT            the result document to draw; standard input when it is\n"
    "                    missing or \"-\" (leading \"null\" lines are skipped)\n"
    "  -o, --output FILE write the SVG to FILE (default: standard output)\n"
    "  --track N         draw only track index N (counted from 0)\n"
    "  --profiles LIST   also draw the profiles of the clusters with the merge numbers\n"
    "                    in LIST (\"order\" in the result, comma-separated, e.g. 3,7) as\n"
    "                    line plots below the heatmaps\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "Exit status: 0 when the picture was written, 1 on an error (one line on standard\n"
    "error starting \"Error: \").\n";

namespace {

long whole_number(const char* text, const char* option) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || errno != 0 || value < 0 || value > 2147483647L) {
        fatal("Error: %s needs a whole number of 0 or more, not \"%s\"\n", option, text);
    }
    return value;
}

std::vector<long> number_list(const char* text, const char* option) {
    std::vector<long> numbers;
    const std::string list = text;
    size_t begin = 0;
    while (true) {
        const size_t comma = list.find(',', begin);
        const std::string item = list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        numbers.push_back(whole_number(item.c_str(), option));
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return numbers;
}

}  // namespace

PlotOptions parse_plot_options(int argc, char** argv) {
    PlotOptions options;
    bool have_input = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) fatal("Error: %s needs a value\n", arg);
            return argv[++i];
        };
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            options.help = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.version = true;
        } else if (std::strcmp(arg, "-o") == 0 || std::strcmp(arg, "--output") == 0) {
            options.output_path = value();
        } else if (std::strcmp(arg, "--track") == 0) {
            options.track = whole_number(value(), "--track");
        } else if (std::strcmp(arg, "--profiles") == 0) {
            options.profile_orders = number_list(value(), "--profiles");
        } else if (arg[0] == '-' && arg[1] != '\0') {
            fatal("Error: unknown option \"%s\" (see aligncluster-plot --help)\n", arg);
        } else if (have_input) {
            fatal("Error: more than one result document given: \"%s\"\n", arg);
        } else {
            options.input_path = arg;
            have_input = true;
        }
    }
    return options;
}

/*
 * Turns the argument vector into a PlotOptions value in one pass from left to right, and holds the
 * help text. The number helpers check the whole text of a value and its range as it is read, so a
 * bad value ends the program at once. Rules that join two options wait until the loop is over,
 * because the options may come in either order. Help and version are only flagged here and left to
 * the caller.
 */
#include "plot_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"

// The ranges named in this text repeat the bounds that parse_plot_options passes to whole_number
// (60 to 20000 for --width, 1 to 64 for --row-height), so change both places together.
const char* const PLOT_USAGE =
    "Usage: aligncluster-plot [-o FILE] [--track N] [--profiles LIST] [--width PIXELS]\n"
    "                         [--row-height PIXELS] [--x-origin X] [--x-step S]\n"
    "                         [--x-title TEXT] [--shared-scale]\n"
    "                         [--clusters K | --score S] [RESULT]\n"
    "       aligncluster-plot --html [-o FILE] [--track N] [RESULT]\n"
    "\n"
    "Draws a result document of aligncluster as one self-contained SVG picture: the\n"
    "dendrogram of the merges, and for every track index a heatmap with one row per\n"
    "input sequence in the dendrogram's leaf order, each row placed at its alignment\n"
    "shift in the frame of the tree and reversed where the sequence is mirrored.\n"
    "Joins lie at height = top - distance (top: the larger of 0 and the highest merge\n"
    "score), so better-scoring merges join lower.\n"
    "\n"
    "  RESULT             the result document to draw; standard input when it is\n"
    "                     missing or \"-\" (leading \"null\" lines are skipped)\n"
    "  -o, --output FILE  write the SVG to FILE (default: standard output)\n"
    "  --track N          draw only track index N (counted from 0)\n"
    "  --profiles LIST    also draw the profiles of the clusters with the merge numbers\n"
    "                     in LIST (\"order\" in the result, comma-separated, e.g. 3,7)\n"
    "                     as line plots below the heatmaps\n"
    "  --width PIXELS     width of each heatmap, 60 to 20000 (default 480); cells are\n"
    "                     whole pixels, so a heatmap may come out a little narrower\n"
    "  --row-height PIXELS\n"
    "                     height of every row, 1 to 64 (default: the most, up to 16,\n"
    "                     that keeps all rows within 720 pixels)\n"
    "  --x-origin X       the label of column 0 of the frame (default 0)\n"
    "  --x-step S         how much the label grows per column (default 1): column c\n"
    "                     reads X + c * S, in months, years or base pairs\n"
    "  --x-title TEXT     caption of the position axis (default: position in the\n"
    "                     root's frame)\n"
    "  --shared-scale     one colour scale for every heatmap instead of one each\n"
    "  --clusters K       colour the joins and a band beside the rows by K flat\n"
    "                     clusters, made by undoing the last K-1 merges (as\n"
    "                     aligncluster-export clusters --k K)\n"
    "  --score S          the same for the flat clusters of a score threshold: the\n"
    "                     first merge scoring below S and every later one undone\n"
    "  --html             write one self-contained HTML page instead: the dendrogram\n"
    "                     and heatmaps on canvas, zoomable to every row, with hover\n"
    "                     details, a cluster cut and a search (at most 33554432\n"
    "                     heatmap cells: input sequences x frame width x tracks)\n"
    "  -h, --help         print this help and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Exit status: 0 when the picture was written, 1 on an error (one line on standard\n"
    "error starting \"Error: \").\n";

namespace {

// Accepts `text` only if strtol consumes all of it and the value lies in [least, most]; both ends
// are allowed. The upper default is the largest 32-bit int, so results in the default range can be
// cast to int.
long whole_number(const char* text, const char* option, long least = 0, long most = 2147483647L) {
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise be taken for a fault of this number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Empty text needs its own test: strtol then leaves `end` at the terminator, which looks like
    // a complete parse. For "12x" `end` stops at the x, and for "x" at the start, so the second
    // test refuses both.
    if (*text == '\0' || *end != '\0' || errno != 0 || value < least || value > most) {
        if (least == 0 && most == 2147483647L) {
            fatal("Error: %s needs a whole number of 0 or more, not \"%s\"\n", option, text);
        }
        fatal("Error: %s needs a whole number from %ld to %ld, not \"%s\"\n", option, least, most, text);
    }
    return value;
}

double finite_number(const char* text, const char* option) {
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // strtod also reads "inf" and "nan" without an error, so the finite test is what keeps them
    // out of the coordinates and score thresholds.
    if (*text == '\0' || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        fatal("Error: %s needs a finite number, not \"%s\"\n", option, text);
    }
    return value;
}

// Splits at commas and hands each piece to whole_number. "3,7" gives 3 and 7, while "3,", ",7" and
// an empty list each yield an empty piece, which whole_number refuses. Order and duplicates are
// kept as given.
std::vector<long> number_list(const char* text, const char* option) {
    std::vector<long> numbers;
    const std::string list = text;
    size_t begin = 0;
    while (true) {
        const size_t comma = list.find(',', begin);
        const std::string item = list.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        numbers.push_back(whole_number(item.c_str(), option));
        if (comma == std::string::npos) break;
        // After a trailing comma `begin` equals the length of the list, where substr still returns
        // an empty string rather than throwing.
        begin = comma + 1;
    }
    return numbers;
}

// The options that shape the SVG picture alone; the page of --html has none of them.
bool shapes_the_picture(const char* arg) {
    for (const char* name : {"--profiles", "--width", "--row-height", "--x-origin", "--x-step", "--x-title",
                             "--shared-scale", "--clusters", "--score"}) {
        if (std::strcmp(arg, name) == 0) return true;
    }
    return false;
}

}  // namespace

PlotOptions parse_plot_options(int argc, char** argv) {
    PlotOptions options;
    bool have_input = false;
    // The first option seen that --html does not accept, kept by name so that the message after
    // the loop can quote it.
    const char* picture_option = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Only arguments in option position get here, since value() steps over the ones it takes.
        // In "-o --width" the second word is a file name and is not recorded.
        if (picture_option == nullptr && shapes_the_picture(arg)) picture_option = arg;
        // Takes the next argument by moving the loop's own index, so each call consumes one
        // argument and must be made once per option. The argument is taken whatever it starts
        // with, which lets "--x-origin -5" work.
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
        } else if (std::strcmp(arg, "--width") == 0) {
            options.panel_width = static_cast<int>(whole_number(value(), "--width", 60, 20000));
        } else if (std::strcmp(arg, "--row-height") == 0) {
            options.row_height = static_cast<int>(whole_number(value(), "--row-height", 1, 64));
        } else if (std::strcmp(arg, "--x-origin") == 0) {
            options.frame_labels.origin = finite_number(value(), "--x-origin");
        } else if (std::strcmp(arg, "--x-step") == 0) {
            options.frame_labels.step = finite_number(value(), "--x-step");
            // Labels read origin + column * step, so a step of 0 would give every column the same
            // label; a negative step is allowed.
            if (options.frame_labels.step == 0) fatal("Error: --x-step needs a number other than 0\n");
        } else if (std::strcmp(arg, "--x-title") == 0) {
            options.frame_labels.title = value();
        } else if (std::strcmp(arg, "--clusters") == 0) {
            // The lower bound of 1 keeps 0 free to mean that --clusters was not given.
            options.clusters = whole_number(value(), "--clusters", 1, 2147483647L);
        } else if (std::strcmp(arg, "--score") == 0) {
            options.score = finite_number(value(), "--score");
            // A flag of its own is needed because every finite score, 0 included, is a valid
            // threshold.
            options.has_score = true;
        } else if (std::strcmp(arg, "--shared-scale") == 0) {
            options.shared_scale = true;
        } else if (std::strcmp(arg, "--html") == 0) {
            // Other options already read are left as they are; whether they go with --html is
            // checked after the loop.
            options.html = true;
        } else if (arg[0] == '-' && arg[1] != '\0') {
            // A lone "-" is let through by the second test and becomes the input path, which
            // stands for standard input.
            fatal("Error: unknown option \"%s\" (see aligncluster-plot --help)\n", arg);
        } else if (have_input) {
            fatal("Error: more than one result document given: \"%s\"\n", arg);
        } else {
            options.input_path = arg;
            // The flag, not the path, tells whether a document was named, as an empty argument is
            // also taken as a path.
            have_input = true;
        }
    }
    // Checked here because --html may follow the option it conflicts with. Asking for help or the
    // version lifts this rule.
    if (options.html && picture_option != nullptr && !options.help && !options.version) {
        fatal("Error: %s shapes the SVG picture and does not apply to --html\n", picture_option);
    }
    if (options.clusters > 0 && options.has_score) fatal("Error: give either --clusters or --score, not both\n");
    return options;
}

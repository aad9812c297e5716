/*
 * Turns the command line into an ImportOptions in one pass from left to right. Flags and file
 * names are handled first; any other argument must be a known option and takes the next argument
 * as its value. Settings of the document are checked against their ranges here and stored as
 * number text under their JSON keys, ready for the document writer. Combinations that exclude each
 * other are tested after the pass, so the order of the options does not matter to them. A fault
 * ends the process with a message.
 */
#include "import_options.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "argument_numbers.h"
#include "core/fatal.h"
#include "output_file.h"
#include "profile_set.h"

#ifndef ALIGNCLUSTER_VERSION
// Must be a string literal, because the version message joins it to its neighbours at compile
// time.
#define ALIGNCLUSTER_VERSION "1.0.0"
#endif

// The ranges named in this text are enforced elsewhere in this file, so a change to WHOLE_SETTINGS
// or to the fraction settings has to be repeated here by hand.
const char* const IMPORT_USAGE =
    "Usage: aligncluster-import [OPTIONS] [TABLE ...] > input.json\n"
    "       aligncluster-import --help | --version\n"
    "\n"
    "Turns tables of profiles into an input document of aligncluster on standard\n"
    "output. A table is CSV or TSV (one row per sequence: an identifier, then the\n"
    "values) or a NumPy .npy array (2-D: sequences x positions; 3-D: sequences x\n"
    "tracks x positions; float32 or float64). Each table file is one track (a 3-D\n"
    "array: all of them); without a file, standard input is read as CSV or TSV.\n"
    "\n"
    "Tables:\n"
    "  --format F        csv, tsv or npy (default: from the file name; for CSV or\n"
    "                    TSV otherwise a tab in the first line means TSV)\n"
    "  --header          the first row names the columns\n"
    "  --no-header       the first row is data (default: a header when a value cell\n"
    "                    of the first row is not a number)\n"
    "  --missing M       an empty, NA or NaN cell ends its row (end, default) or is\n"
    "                    left out (skip)\n"
    "  --columns A-B     columns A to B (the identifier is column 1) form one track;\n"
    "                    repeat for more tracks from the same table\n"
    "  --track-columns A-B,C-D,...  the same for several tracks at once\n"
    "  --tracks N        the value columns form N tracks of equal width, in order\n"
    "  --skip-text       leave out columns whose first row holds text (default: an\n"
    "                    error naming the column)\n"
    "  --long            one value a row: identifier, position, value and optional\n"
    "                    track and weight columns, named by a header or in this order\n"
    "  --names LIST      the tracks' names, comma-separated (default: file names)\n"
    "  --weights FILE    a table of whole-number weights shaped like the values, one\n"
    "                    per value table (default: every weight 1)\n"
    "  --identifiers F   .npy: one identifier per line (default: 0, 1, 2, ...)\n"
    "  -o FILE           write the document to FILE\n"
    "\n"
    "Settings of the document (default: the tool's own):\n"
    "  --mirror              also try every sequence reversed (\"usemirroring\" 1)\n"
    "  --score-style N       0 to 3 (\"scoreStyle\")\n"
    "  --normalization N     0 to 3 (\"normalization\")\n"
    "  --merge-style N       0 or 1 (\"mergeStyle\")\n"
    "  --weighting N         0 or 1 (\"weighting\")\n"
    "  --min-common X        0 to 1 (\"minCommon\")\n"
    "  --cuts X              0 up to 1 (\"cuts\")\n"
    "\n"
    "See aligncluster-import(1).\n";

namespace {

// A setting that takes a whole number: its option, its key in the document and the least and
// greatest values allowed, both included.
struct WholeSetting {
    const char* option;
    const char* key;
    int64_t least;
    int64_t most;
};
// The parser finds these options by searching this table, but each name must also stand in
// VALUE_OPTIONS, or it is refused as unknown before the search.
constexpr WholeSetting WHOLE_SETTINGS[] = {{"--score-style", "scoreStyle", 0, 3},
                                           {"--normalization", "normalization", 0, 3},
                                           {"--merge-style", "mergeStyle", 0, 1},
                                           {"--weighting", "weighting", 0, 1}};

// Splits at the first dash: "2-5" gives columns 2 to 5, and "4-4" is a single column. `option`
// serves only the messages, so that they name the option the user typed.
ColumnRange column_range(const std::string& text, const std::string& option = "--columns") {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) fatal("Error: %s: '%s' is not a range A-B\n", option.c_str(), text.c_str());
    const int64_t first = whole_number_argument(option, text.substr(0, dash));
    const int64_t last = whole_number_argument(option, text.substr(dash + 1));
    if (first < 2 || last < first) {
        fatal("Error: %s %s: a range of value columns, from column 2 on (column 1 is the identifier)\n",
              option.c_str(), text.c_str());
    }
    return {static_cast<size_t>(first), static_cast<size_t>(last)};
}

// Splits at each comma and keeps empty parts: "a,,b" gives three names, the middle one empty, and
// an empty text gives one empty name.
std::vector<std::string> name_list(const std::string& text) {
    std::vector<std::string> names;
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        // Without a further comma the length is npos less `from`, still at least as long as what
        // remains, and substr cuts it to the end of the text.
        names.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos) return names;
        from = comma + 1;
    }
}

// A fraction setting as the text of the single-precision number the tool will hold.
std::string fraction_setting(const std::string& option, const std::string& text, bool one_allowed) {
    const double value = decimal_argument(option, text);
    if (value < 0.0 || value > 1.0 || (!one_allowed && value == 1.0)) {
        fatal("Error: %s %s: outside 0 to 1%s\n", option.c_str(), text.c_str(), one_allowed ? "" : " (1 excluded)");
    }
    char buffer[32];
    // The text is read again as a float instead of narrowing `value`, so the number is rounded
    // once, straight to single precision.
    return std::string(shortest_float(std::strtof(text.c_str(), nullptr), buffer));
}

}  // namespace

ImportOptions parse_import_options(int argc, char** argv) {
    // Help and version are recognised only as the first argument; further on they are refused as
    // unknown options.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
                      std::strcmp(argv[1], "--version") == 0)) {
        // The third character tells the three spellings apart: 'v' in --version, 'h' in --help,
        // and the closing zero of -h, which therefore prints the usage.
        std::fputs(argv[1][2] == 'v' ? "aligncluster-import " ALIGNCLUSTER_VERSION "\n" : IMPORT_USAGE, stdout);
        // Flushing before the exit lets a failed write, such as to a full disk, end in an error
        // instead of status 0.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) fatal("Error writing standard output\n");
        std::exit(0);
    }
    ImportOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--header" || arg == "--no-header") {
            // When both are given, the later one wins.
            o.header = arg == "--header" ? HeaderRow::present : HeaderRow::absent;
            continue;
        }
        if (arg == "--mirror") {
            o.settings.emplace_back("usemirroring", "1");
            continue;
        }
        // The conditional yields the field itself, so the one assignment sets whichever flag was
        // named.
        if (arg == "--skip-text" || arg == "--long") {
            (arg == "--long" ? o.long_form : o.skip_text) = true;
            continue;
        }
        // A single "-" is shorter than two characters and so counts as an input. A file whose name
        // begins with a dash has to be given with a path, as in ./-a.csv.
        if (arg.size() < 2 || arg[0] != '-') {  // a file name, or - for standard input
            o.inputs.push_back(arg);
            continue;
        }
        // Every option that takes a value. One added here without a branch below would swallow its
        // value and have no effect, since the chain of branches has no final else.
        static const char* const VALUE_OPTIONS[] = {"-o", "--format", "--missing", "--columns", "--names",
                                                    "--weights", "--identifiers", "--min-common", "--cuts",
                                                    "--tracks", "--track-columns",
                                                    "--score-style", "--normalization", "--merge-style",
                                                    "--weighting"};
        bool known = false;
        for (const char* option : VALUE_OPTIONS) known = known || arg == option;
        if (!known) fatal("Error: unknown option '%s' (see --help)\n", arg.c_str());
        if (i + 1 >= argc) fatal("Error: %s needs a value\n", arg.c_str());
        // The next argument is taken whatever it looks like: "-o --header" names an output file
        // "--header".
        const std::string value = argv[++i];
        bool whole_setting = false;
        for (const WholeSetting& s : WHOLE_SETTINGS) {
            if (arg != s.option) continue;
            const int64_t number = whole_number_argument(arg, value);
            if (number < s.least || number > s.most) {
                fatal("Error: %s %s: outside %lld to %lld\n", arg.c_str(), value.c_str(),
                      static_cast<long long>(s.least), static_cast<long long>(s.most));
            }
            // The parsed number is written out anew, so the document does not depend on how the
            // argument spelled it.
            o.settings.emplace_back(s.key, std::to_string(number));
            whole_setting = true;
        }
        // The `continue` inside the search only moves on to the next table entry; this flag is
        // what ends the handling of the argument.
        if (whole_setting) continue;
        if (arg == "-o") {
            o.output_path = value;
        } else if (arg == "--format") {
            if (value == "csv") o.format = InputFormat::csv;
            else if (value == "tsv") o.format = InputFormat::tsv;
            else if (value == "npy") o.format = InputFormat::npy;
            else fatal("Error: --format: unknown format '%s' (csv, tsv or npy)\n", value.c_str());
        } else if (arg == "--missing") {
            if (value != "end" && value != "skip") fatal("Error: --missing: '%s' is neither end nor skip\n", value.c_str());
            o.missing = value == "end" ? MissingCells::end : MissingCells::skip;
        } else if (arg == "--columns") {
            // Groups pile up in command-line order, and --track-columns adds to the same list.
            o.groups.push_back(column_range(value));
        } else if (arg == "--track-columns") {
            // "2-5,6-9" adds two groups, the same as giving --columns twice.
            for (const std::string& range : name_list(value)) o.groups.push_back(column_range(range, arg));
        } else if (arg == "--tracks") {
            const int64_t count = whole_number_argument(arg, value);
            // Zero is refused because a track_count of 0 stands for the option not being given.
            if (count < 1) fatal("Error: --tracks %s: a number of tracks from 1 on\n", value.c_str());
            o.track_count = static_cast<size_t>(count);
        } else if (arg == "--names") {
            // A repeated --names replaces the earlier list, whereas each --weights adds one more
            // file.
            o.names = name_list(value);
        } else if (arg == "--weights") {
            o.weight_files.push_back(value);
        } else if (arg == "--identifiers") {
            o.identifier_file = value;
        } else if (arg == "--min-common") {
            o.settings.emplace_back("minCommon", fraction_setting(arg, value, true));
        } else if (arg == "--cuts") {
            o.settings.emplace_back("cuts", fraction_setting(arg, value, false));
        }
    }
    // The defaults, 0 and an empty list, show which of the two ways to choose columns was used.
    if (o.track_count != 0 && !o.groups.empty()) {
        fatal("Error: --tracks and --columns (or --track-columns) both choose the columns of the tracks; give one\n");
    }
    if (o.long_form && (o.track_count != 0 || !o.groups.empty() || !o.weight_files.empty())) {
        fatal("Error: --long reads the tracks and weights from the table's columns; --tracks, --columns and "
              "--weights apply to wide tables\n");
    }
    return o;
}

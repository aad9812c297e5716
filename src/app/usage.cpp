/*
 * Builds the texts of --help and --version and the usage line for command line errors. The help is
 * written in three parts: a fixed head, a formatted line for each settings key, and a fixed tail.
 * The bracketed defaults come from core/defaults.h when the help is printed, so a changed default
 * shows without an edit here. Both print functions end with the same flush and error check.
 */
#include "app/usage.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/defaults.h"
#include "core/fatal.h"

// The build passes the project version; a build without it still names one.
#ifndef ALIGNCLUSTER_VERSION
#define ALIGNCLUSTER_VERSION "1.0.0"
#endif

namespace {

// A macro rather than a constant, because only literals join at compile time: USAGE_HEAD begins
// with it and USAGE_LINE is it, so the two cannot drift apart.
#define USAGE_FIRST_LINE \
    "Usage: aligncluster [--quiet] [--exact-numbers] [-o FILE] [INPUT] [SEQUENCECOUNT [TRACKCOUNT]]\n"

// Ends with the settings heading, so print_setting's lines must follow it directly. Written with
// fputs, so a percent sign in it needs no doubling.
constexpr const char* USAGE_HEAD =
    USAGE_FIRST_LINE
    "       aligncluster --help | -h | --version\n"
    "\n"
    "Clusters numeric profiles hierarchically while aligning them. Reads one JSON\n"
    "input document (the file INPUT, or standard input) and writes one JSON result\n"
    "document on standard output or to FILE. Counts, progress, warnings, errors and\n"
    "the processing time go to standard error.\n"
    "\n"
    "Input:  {\"sequencecount\": N, \"trackcount\": T, SETTINGS..., \"sequences\": [\n"
    "          {\"identifier\": \"a\", \"tracks\": [{\"name\": \"signal\",\n"
    "           \"trk\": [values...], \"weight\": [weights...]}, ...T tracks]}, ...N]}\n"
    "\n"
    "Options (anywhere on the command line):\n"
    "  -o, --output FILE  write the result document to FILE; an existing FILE is\n"
    "                     replaced only once the whole document is written (\"-\":\n"
    "                     standard output)\n"
    "  --exact-numbers    write every floating-point number of the result in the\n"
    "                     shortest form that reads back to the same value (1e-07),\n"
    "                     not with six decimals (0.000000); for profiles on a small\n"
    "                     scale\n"
    "  --quiet            leave out the counts, the progress and the processing\n"
    "                     time; warnings and errors are still written\n"
    "  --                 the arguments after it are no options\n"
    "\n"
    "Arguments:\n"
    "  INPUT          the input document's file (\"-\" or none: standard input)\n"
    "  SEQUENCECOUNT  starting value of the sequence count (a decimal number)\n"
    "  TRACKCOUNT     starting value of the track count (used only when both are given)\n"
    "  The input's \"sequencecount\" and \"trackcount\" keys override them; with\n"
    "  SEQUENCECOUNT given, the input may give \"trackcount\" before \"sequencecount\".\n"
    "\n"
"Settings, as keys of the input's top-level object (default in brackets):\n";

constexpr const char* USAGE_TAIL =
    "\n"
    "Exit status:\n"
    "  0  the result document was written\n"
    "  1  a syntax error in the input or another error: one message on standard\n"
    "     error, no result document (an existing FILE stays as it was)\n"
    "\n"
    "See aligncluster(1) for the input and result documents and every message.\n";

// A default as --help shows it: %d, or %g of the float (0.2f shows as 0.2).
struct DefaultText {
    // Room for the longest forms: -2147483648 takes 11 characters, and %g with its six significant
    // digits about 12, each plus the closing null.
    char text[24];
    explicit DefaultText(int32_t value) { std::snprintf(text, sizeof text, "%d", value); }
    explicit DefaultText(float value) { std::snprintf(text, sizeof text, "%g", static_cast<double>(value)); }
};

// One settings key with its default in brackets and its description; the further lines
// of a description are indented to the description column.
void print_setting(const char* key, const DefaultText& shown, const char* description) {
    char quoted[32];
    // Holds the 23 characters text can have, two brackets and the null.
    char bracketed[32];
    std::snprintf(quoted, sizeof quoted, "\"%s\"", key);
    std::snprintf(bracketed, sizeof bracketed, "[%s]", shown.text);
    // The widths pad but do not cut: 2 + 16 + 1 + 10 + 1 puts the description at column 30,
    // counted from 0, hence the 30 blanks that open each continuation line below.
    std::printf("  %-16s %-10s %s\n", quoted, bracketed, description);
}

void print_usage() {
    std::fputs(USAGE_HEAD, stdout);
    print_setting("mergeStyle", DefaultText(defaults::mergeStyle), "0: average merge, 1: semi-average merge");
    // The key the input uses and the constant's name differ here, as they do for normalization.
    print_setting("scoreStyle", DefaultText(defaults::scoreType),
                  "0: cross-correlation, 1: squared difference,\n"
                  "                              2: scaled squared difference over the overlap,\n"
                  "                              3: correlation of standardised values");
    print_setting("normalization", DefaultText(defaults::normType),
                  "0: none, 1: larger average, 2: sum of both sums,\n"
                  "                              3: larger absolute maximum");
    print_setting("weighting", DefaultText(defaults::weighting), "1: weight-aware averaging in merges");
    print_setting("usemirroring", DefaultText(defaults::usemirroring), "non-zero: also try every sequence reversed");
    print_setting("cuts", DefaultText(defaults::cuts), "trimming fraction for the ends of merged tracks");
    print_setting("minCommon", DefaultText(defaults::minCommon), "least overlap, as a fraction of the shorter track");
    std::fputs(USAGE_TAIL, stdout);
}

// A full or closed standard output is an error, as it is for the result document.
void finish_standard_output() {
    // The flush brings a failed write to light now, while it can still be reported; ferror's flag
    // catches one that failed earlier, when stdio emptied its buffer by itself.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        fatal("Error writing standard output: %s\n", std::strerror(errno));
    }
}

}  // namespace

const char* const USAGE_LINE = USAGE_FIRST_LINE;

void print_help() {
    print_usage();
    finish_standard_output();
}

void print_version() {
    // Joined at compile time, so ALIGNCLUSTER_VERSION must be a quoted string literal; the
    // fallback prints aligncluster 1.0.0.
    std::fputs("aligncluster " ALIGNCLUSTER_VERSION "\n", stdout);
    finish_standard_output();
}

/*
 * Turns the command line into one ExportOptions value, or prints the help or version text and ends
 * the process. The first argument picks the kind of export, a loop reads the rest in any order,
 * and a final check compares the collected option names with that kind. The check has to come
 * last, because the table format may still be taken from the output path after the loop. Bad input
 * leaves through fatal, so a caller that gets a value back holds a combination that passed every
 * check here.
 */
#include "export_options.h"

#include <cstdio>
#include <cstring>

#include "argument_numbers.h"
#include "core/fatal.h"

#ifndef ALIGNCLUSTER_VERSION
// Used when the build defines no version. A definition from the build has to be a quoted string
// literal too, because the --version text joins it to its neighbours at compile time.
#define ALIGNCLUSTER_VERSION "1.0.0"
#endif

// Kept in step with the parser by hand: a new option also needs its branch in
// parse_export_options, a place in takes_value if it has a value, and an entry in
// check_combination.
const char* const EXPORT_USAGE =
    "Usage: aligncluster-export FORMAT [OPTIONS] [RESULT.json]\n"
    "       aligncluster-export --help | --version\n"
    "\n"
    "Reads a result document of aligncluster (a file, or standard input when none\n"
    "or - is given) and writes it in another form on standard output.\n"
    "\n"
    "Formats:\n"
    "  linkage   the linkage matrix: one row per merge, \"child,child,height,size\"\n"
    "            (CSV without a header, or .npy of float64)\n"
    "  newick    the tree in Newick form, branch lengths from heights; identifiers\n"
    "            quoted where Newick needs it\n"
    "  clusters  flat clusters: \"identifier,cluster,top\" for every input sequence;\n"
    "            needs --k K or --score S\n"
    "  aligned   the values of one track of every input sequence placed in the root's\n"
    "            frame (shift and mirroring applied), empty where a sequence does not reach\n"
    "  profiles  the merged values and weights of chosen clusters, in the same frame\n"
    "\n"
    "Options:\n"
    "  -o FILE          write to FILE instead of standard output\n"
    "  --format F       csv, tsv or npy (default csv, or from the extension of -o)\n"
    "  --k K            clusters, profiles: K clusters, by undoing the last K-1 merges\n"
    "  --score S        clusters, profiles: undo the first merge whose score is below S\n"
    "                   and every later one\n"
    "  --track N        aligned (default 0), profiles (default every track): track index\n"
    "  --merges LIST    profiles: the clusters with these merge numbers (default the root)\n"
    "  --order O        aligned: rows in \"input\" order (default) or \"tree\" order\n"
    "  --monotonic      linkage: heights that never fall along the merges, each merge\n"
    "                   at least as high as its children (as SciPy's fcluster and\n"
    "                   dendrogram colouring need)\n"
    "  --signed-lengths newick: write a child higher than its parent with a negative\n"
    "                   branch length instead of lifting the parent\n"
    "  --quote-all      newick: quote every identifier, not just those that need it\n"
    "\n"
    "Heights: height = top - distance, top = the larger of 0 and the highest merge\n"
    "score; a merge whose score is not finite gets the greatest height.\n"
    "\n"
    "See aligncluster-export(1).\n";

namespace {

// Pairs the word typed as the first argument with the kind it selects.
struct KindName {
    const char* name;
    ExportKind kind;
};
// The rows stand in the order of the ExportKind enumerators, because check_combination finds a
// name by using the kind as an index. A new kind goes to the same place in both, or messages name
// the wrong export.
constexpr KindName KINDS[] = {{"linkage", ExportKind::linkage},   {"newick", ExportKind::newick},
                              {"clusters", ExportKind::clusters}, {"aligned", ExportKind::aligned},
                              {"profiles", ExportKind::profiles}};

// Matching is exact and case-sensitive, so "CSV" is refused. No return follows the last line: the
// function relies on fatal not coming back.
TableFormat table_format(const std::string& name) {
    if (name == "csv") return TableFormat::csv;
    if (name == "tsv") return TableFormat::tsv;
    if (name == "npy") return TableFormat::npy;
    fatal("Error: --format: unknown format '%s' (csv, tsv or npy)\n", name.c_str());
}

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the tail. For "out.npy" and ".npy" it compares 4 characters from position 7 - 4 = 3.
bool ends_with(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The formats each export writes, and the options that apply to it.
void check_combination(const ExportOptions& o, bool format_given, const std::vector<std::string>& given) {
    const char* name = KINDS[static_cast<int>(o.kind)].name;
    // -o is missing from these lists because the parser never records it in `given`: it goes with
    // every kind.
    auto allowed = [&](const std::string& option) {
        switch (o.kind) {
            case ExportKind::linkage: return option == "--format" || option == "--monotonic";
            case ExportKind::newick: return option == "--signed-lengths" || option == "--quote-all";
            case ExportKind::clusters: return option == "--format" || option == "--k" || option == "--score";
            case ExportKind::aligned: return option == "--format" || option == "--track" || option == "--order";
            case ExportKind::profiles:
                return option == "--format" || option == "--k" || option == "--score" || option == "--track" ||
                       option == "--merges";
        }
        return false;
    };
    // Options are tested in the order they were typed, so the message names the first one that
    // does not fit.
    for (const std::string& option : given) {
        if (!allowed(option)) fatal("Error: %s does not apply to %s\n", option.c_str(), name);
    }
    // The table may come from the extension of -o alone, so "linkage -o m.tsv" is refused here
    // although no --format was typed.
    if (format_given || o.table != TableFormat::csv) {
        const bool tsv_fits = o.kind != ExportKind::linkage;
        const bool npy_fits = o.kind != ExportKind::clusters;
        if ((o.table == TableFormat::tsv && !tsv_fits) || (o.table == TableFormat::npy && !npy_fits)) {
            fatal("Error: %s is not written as %s\n", name, o.table == TableFormat::tsv ? "tsv" : "npy");
        }
    }
    // Tested before the kind-specific rules, so past this line at most one of the two cuts is set.
    if (o.has_k && o.has_score) fatal("Error: give either --k or --score, not both\n");
    if (o.kind == ExportKind::clusters && !o.has_k && !o.has_score) {
        fatal("Error: clusters needs --k K or --score S\n");
    }
    // chosen_profiles looks at the merge list first, so without this refusal a --k or --score
    // beside it would be ignored silently.
    if (o.kind == ExportKind::profiles && !o.merges.empty() && (o.has_k || o.has_score)) {
        fatal("Error: give either --merges or --k/--score, not both\n");
    }
}

}  // namespace

// Help and version are recognised only as the first argument; their branches run on to the flush
// and exit at the end, while a normal command line returns from inside the last branch.
ExportOptions parse_export_options(int argc, char** argv) {
    ExportOptions o;
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(EXPORT_USAGE, stdout);
    } else if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("aligncluster-export " ALIGNCLUSTER_VERSION "\n", stdout);
    } else {
        if (argc < 2) fatal("Error: no format given (linkage, newick, clusters, aligned or profiles; see --help)\n");
        bool known = false;
        for (const KindName& k : KINDS) {
            if (std::strcmp(argv[1], k.name) == 0) {
                o.kind = k.kind;
                known = true;
            }
        }
        if (!known) {
            fatal("Error: unknown format '%s' (linkage, newick, clusters, aligned or profiles)\n", argv[1]);
        }
        // Remembers that --format was typed, which `table` cannot tell: csv is both its default
        // and a possible choice.
        bool format_given = false;
        bool input_given = false;
        std::vector<std::string> given;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            // An option listed here takes the next argument whatever it looks like, so a value
            // such as -3 after --score is not mistaken for an option.
            const bool takes_value = arg == "-o" || arg == "--format" || arg == "--k" || arg == "--score" ||
                                     arg == "--track" || arg == "--merges" || arg == "--order";
            if (takes_value && i + 1 >= argc) fatal("Error: %s needs a value\n", arg.c_str());
            // The increment steps over the value, so the loop does not read it again as an input
            // path. The test above guarantees that it exists.
            const std::string value = takes_value ? argv[++i] : "";
            if (arg == "-o") {
                o.output_path = value;
                continue;
            }
            if (arg == "--signed-lengths" || arg == "--quote-all" || arg == "--monotonic") {
                given.push_back(arg);
                // Binds to the one member that the option sets; the last case can only be
                // --monotonic because of the condition around it.
                bool& flag = arg == "--signed-lengths" ? o.signed_lengths
                             : arg == "--quote-all"    ? o.quote_all
                                                       : o.monotonic;
                flag = true;
                continue;
            }
            // A repeated option is recorded again and its last single value wins: "--k 3 --k 5"
            // leaves k at 5.
            if (takes_value) {
                given.push_back(arg);
                if (arg == "--format") {
                    o.table = table_format(value);
                    format_given = true;
                } else if (arg == "--k") {
                    o.has_k = true;
                    o.k = whole_number_argument(arg, value);
                } else if (arg == "--score") {
                    o.has_score = true;
                    o.score = decimal_argument(arg, value);
                } else if (arg == "--track") {
                    o.track = whole_number_argument(arg, value);
                    // A negative track means "not given" to the rest of the program, so an
                    // explicit -1 has to be refused or it would pass for the default.
                    if (o.track < 0) fatal("Error: --track: no track index %lld\n", static_cast<long long>(o.track));
                } else if (arg == "--merges") {
                    o.merges = whole_number_list_argument(arg, value);
                } else if (value == "input" || value == "tree") {
                    // Only --order can get this far, since every other option with a value has its
                    // own branch above.
                    o.tree_order = value == "tree";
                } else {
                    fatal("Error: --order: '%s' is neither input nor tree\n", value.c_str());
                }
                continue;
            }
            // A lone "-" is one character long and passes as the input path for standard input.
            if (arg.size() > 1 && arg[0] == '-') fatal("Error: unknown option '%s' (see --help)\n", arg.c_str());
            // A separate flag is needed because an empty argument is also accepted as a path and
            // would leave input_path looking unset.
            if (input_given) fatal("Error: more than one result document given ('%s')\n", arg.c_str());
            o.input_path = arg;
            input_given = true;
        }
        // An explicit --format wins over the extension: "--format csv -o a.npy" writes csv. Any
        // other extension leaves the default, csv.
        if (!format_given) {
            if (ends_with(o.output_path, ".npy")) o.table = TableFormat::npy;
            if (ends_with(o.output_path, ".tsv")) o.table = TableFormat::tsv;
        }
        check_combination(o, format_given, given);
        return o;
    }
    // Standard output is buffered, so a failed write, to a full disk for instance, may show only
    // at the flush. Checking here keeps such a run from ending with status 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) fatal("Error writing standard output\n");
    std::exit(0);
}

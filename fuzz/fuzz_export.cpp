// aligncluster-export on arbitrary result documents, every subcommand with options drawn
// from the input: every document is either refused with a fatal error or exported, and
// every export is sound: text in valid UTF-8, tables well-formed with one row per input
// sequence, linkage matrices of SciPy's shape and meaning, Newick trees balanced, .npy
// arrays of the size their header gives.
//
// The whole input is the document; the choice of subcommand and options comes from its
// size and its last byte, so that white space appended to a document reaches every one.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "export_check.h"
#include "export_run.h"
#include "harness.h"
#include "result_model_reader.h"
#include "utf8_check.h"

namespace {

// Set once by LLVMFuzzerInitialize and rewritten for every input. read_model opens this path and
// choose passes it as the export's last argument, so both take the same bytes.
std::string document_path;

// The order matters: choose casts a kind to an index into KIND_NAMES, so a new kind needs its
// subcommand's name at the same place there.
enum class Kind { linkage, newick, clusters, aligned, profiles };

// Only args reaches the export. The other members tell the checks which form to expect, so each
// must agree with the options put into args.
struct Choice {
    Kind kind = Kind::linkage;
    bool npy = false;
    bool tsv = false;
    bool monotonic = false;
    std::vector<std::string> args;
};

// Needs size of at least 1, since it reads the last byte. The same input gives the same command
// again. Ten bytes ending in a newline (10) give pick 80: slot 0, a plain linkage as CSV. One more
// newline gives 87: slot 7, bits 10, which is profiles with --k 3. Each further newline adds 7, so
// eight in a row pass through all eight slots.
Choice choose(const uint8_t* data, size_t size) {
    const unsigned pick = data[size - 1] + 7u * static_cast<unsigned>(size);
    const unsigned bits = pick / 8;
    Choice c;
    static const char* const KIND_NAMES[] = {"linkage", "newick", "clusters", "aligned", "profiles"};
    // The cases below test pick % 8 again for the variants: slot 1 is the monotonic linkage, 3 the
    // Newick tree with extra options, 6 the aligned table in tree order. Reordering this table
    // means changing those tests too.
    static const Kind KINDS[] = {Kind::linkage, Kind::linkage, Kind::newick, Kind::newick,
                                 Kind::clusters, Kind::aligned, Kind::aligned, Kind::profiles};
    c.kind = KINDS[pick % 8];
    c.args = {"aligncluster-export", KIND_NAMES[static_cast<int>(c.kind)]};
    static const char* const COUNTS[] = {"1", "2", "3", "5"};
    static const char* const SCORES[] = {"-1", "0", "-0.5", "1e30"};
    // The shift binds tighter than the mask, so bits 2 and 3 select the value and bit 4 the
    // option: bits 24 gives index 2 and --score -0.5.
    auto add_cut = [&]() {
        if (bits & 16) c.args.insert(c.args.end(), {"--score", SCORES[bits >> 2 & 3]});
        else c.args.insert(c.args.end(), {"--k", COUNTS[bits >> 2 & 3]});
    };
    switch (c.kind) {
        case Kind::linkage:
            c.monotonic = pick % 8 == 1;
            if (c.monotonic) c.args.push_back("--monotonic");
            c.npy = (bits & 1) != 0;
            break;
        case Kind::newick:
            if (pick % 8 == 3) c.args.insert(c.args.end(), {"--signed-lengths", "--quote-all"});
            break;
        case Kind::clusters:
            c.tsv = (bits & 1) != 0;
            add_cut();
            break;
        case Kind::aligned:
            c.npy = (bits & 1) != 0;
            // npy wins over tsv, so at most one --format is added below. With neither flag no
            // --format is given, and check_table splits at commas.
            c.tsv = !c.npy && (bits & 2) != 0;
            if (pick % 8 == 6) c.args.insert(c.args.end(), {"--order", "tree"});
            if (bits & 32) c.args.insert(c.args.end(), {"--track", "1"});
            break;
        case Kind::profiles:
            c.npy = (bits & 1) != 0;
            // A cut and --merges are alternatives here: bit 5 counts only when bit 1 is clear, and
            // with both clear neither is passed.
            if (bits & 2) add_cut();
            else if (bits & 32) c.args.insert(c.args.end(), {"--merges", "2,1"});
            if (bits & 64) c.args.insert(c.args.end(), {"--track", "0"});
            break;
    }
    if (c.npy) c.args.insert(c.args.end(), {"--format", "npy"});
    if (c.tsv) c.args.insert(c.args.end(), {"--format", "tsv"});
    c.args.push_back(document_path);
    return c;
}

// Aborting is what makes the fuzzer keep the input as a crash. Because this never returns, the
// checks can go on after a call as if the condition held, as check_table does when it takes
// rows[0].
[[noreturn]] void finding(const std::string& what, const Choice& c, std::string_view output) {
    std::string command;
    for (const std::string& arg : c.args) command += arg + " ";
    std::fprintf(stderr, "%s\n  after: %s\n  output: %.2000s\n", what.c_str(), command.c_str(),
                 std::string(output).c_str());
    std::abort();
}

void check_table(const Choice& c, std::string_view output, int64_t leaves) {
    TableRows rows;
    const std::string fault = parse_table(output, c.tsv ? '\t' : ',', rows);
    if (!fault.empty()) finding("the table is not well-formed: " + fault, c, output);
    if (rows.empty()) finding("the table has no header", c, output);
    const std::vector<std::string>& header = rows[0];
    if (c.kind == Kind::clusters) {
        if (header != std::vector<std::string>{"identifier", "cluster", "top"}) finding("a wrong header", c, output);
        if (static_cast<int64_t>(rows.size()) != leaves + 1) finding("not one row per input", c, output);
        // Numbered 1, 2, ... in the order of their first appearance.
        int64_t highest = 0;
        for (size_t r = 1; r < rows.size(); ++r) {
            const int64_t number = std::atoll(rows[r][1].c_str());
            // 1, 2, 1, 3 passes, while 1, 3 fails because 3 is above 1 + 1. Text that does not
            // start with a number reads as 0 and fails too.
            if (number < 1 || number > highest + 1) finding("clusters numbered out of order", c, output);
            highest = std::max(highest, number);
        }
        return;
    }
    // The number of leading columns before the frame positions; only the columns from here on must
    // hold numbers.
    const size_t fixed = c.kind == Kind::aligned ? 1 : 3;
    if (header.size() < fixed || header[0] != "identifier") finding("a wrong header", c, output);
    // Starts one past the first frame column, since each position is compared with the one before
    // it: -1, 0, 1 passes and 0, 2 does not. A table without frame columns passes.
    for (size_t k = fixed + 1; k < header.size(); ++k) {
        if (std::atoll(header[k].c_str()) != std::atoll(header[k - 1].c_str()) + 1) {
            finding("frame positions that do not follow one another", c, output);
        }
    }
    if (c.kind == Kind::aligned && static_cast<int64_t>(rows.size()) != leaves + 1) {
        finding("not one row per input", c, output);
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        for (size_t k = fixed; k < rows[r].size(); ++k) {
            const std::string& cell = rows[r][k];
            char* end = nullptr;
            std::strtod(cell.c_str(), &end);
            // strtod must stop at the end of the text, so "1.5x" is a finding. Empty cells are
            // allowed.
            if (!cell.empty() && *end != '\0') finding("a cell that is not a number: " + cell, c, output);
        }
    }
}

// Both forms end up as one flat list of doubles, four to a row, so that check_linkage judges them
// alike. The CSV form has no header: its first row must be numbers as well.
void check_linkage_output(const Choice& c, std::string_view output, int64_t leaves) {
    std::vector<double> cells;
    if (c.npy) {
        std::vector<uint64_t> shape;
        std::string_view data;
        const std::string fault = parse_npy(output, "<f8", shape, data);
        if (!fault.empty()) finding("the array is not sound: " + fault, c, output);
        if (shape.size() != 2 || shape[1] != 4) finding("a linkage array not of 4 columns", c, output);
        cells.resize(data.size() / sizeof(double));
        if (!cells.empty()) std::memcpy(cells.data(), data.data(), data.size());
    } else {
        TableRows rows;
        const std::string fault = parse_table(output, ',', rows);
        if (!fault.empty()) finding("the table is not well-formed: " + fault, c, output);
        for (const std::vector<std::string>& row : rows) {
            if (row.size() != 4) finding("a linkage row not of 4 columns", c, output);
            for (const std::string& cell : row) {
                char* end = nullptr;
                cells.push_back(std::strtod(cell.c_str(), &end));
                if (cell.empty() || *end != '\0') finding("a cell that is not a number: " + cell, c, output);
            }
        }
    }
    const std::string fault = check_linkage(cells, leaves, c.monotonic);
    if (!fault.empty()) finding("the linkage matrix is not sound: " + fault, c, output);
}

void check_output(const Choice& c, std::string_view output, int64_t leaves) {
    if (c.kind == Kind::linkage) {
        check_linkage_output(c, output, leaves);
        return;
    }
    // Binary arrays are handled before the UTF-8 check, which their bytes need not pass.
    if (c.npy) {
        std::vector<uint64_t> shape;
        std::string_view data;
        const std::string fault = parse_npy(output, "<f4", shape, data);
        if (!fault.empty()) finding("the array is not sound: " + fault, c, output);
        const size_t dimensions = c.kind == Kind::aligned ? 2 : 4;
        if (shape.size() != dimensions) finding("an array of the wrong dimensions", c, output);
        if (c.kind == Kind::aligned && static_cast<int64_t>(shape[0]) != leaves) finding("not one row per input", c, output);
        return;
    }
    if (!is_utf8(output)) finding("the output is not UTF-8", c, output);
    if (c.kind == Kind::newick) {
        const std::string fault = check_newick(output, leaves);
        if (!fault.empty()) finding("the Newick tree is not sound: " + fault, c, output);
        return;
    }
    check_table(c, output, leaves);
}

// The document as the export's reader takes it, or false where it refuses it.
bool read_model(ResultModel& model) {
    std::FILE* file = std::fopen(document_path.c_str(), "rb");
    if (file == nullptr) std::abort();
    bool read = true;
    try {
        // A refusal throws before the assignment, so model keeps what it held, and the file is
        // still closed below.
        model = read_result_model(file, "input", ResultReading{});
    } catch (const RunEnded&) {
        read = false;
    }
    std::fclose(file);
    return read;
}

// Cells the widest table of the document could take: tables of millions of empty cells
// are sound but too slow to fuzz.
double most_cells(const ResultModel& model) {
    // Starting values that any non-empty track replaces; if there is none, low stays above high
    // and the width is 0. Tracks of length 10 at shifts -3 and 2 give -3 to 12, a width of 15.
    int64_t low = INT64_MAX, high = INT64_MIN;
    size_t tracks = 0;
    for (const ResultSequence& s : model.sequences) {
        tracks = std::max(tracks, s.tracks.size());
        for (const ResultTrack& t : s.tracks) {
            if (t.length == 0) continue;
            low = std::min(low, s.alignmentshift);
            high = std::max(high, s.alignmentshift + t.length);
        }
    }
    const double width = low > high ? 0.0 : static_cast<double>(high - low);
    // Multiplied as doubles, so that large counts cannot overflow an integer.
    return width * static_cast<double>(model.sequences.size()) * static_cast<double>(2 * tracks + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/fuzz-export-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    document_path = std::string(name) + "/result.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness_init();
    if (size == 0) return 0;
    std::FILE* file = std::fopen(document_path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    ResultModel model;
    // An unreadable document still goes to the export, which must refuse it as well; line by line
    // checks need the model, so acceptance alone is the finding there.
    const bool readable = read_model(model);
    reset_between_runs();
    if (readable && most_cells(model) > 1 << 22) return 0;

    Choice choice = choose(data, size);
    std::vector<char*> argv;
    // The pointers lead into the strings of choice.args, which must not change or go away until
    // run_export is done.
    for (std::string& arg : choice.args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    bool written = false;
    try {
        written = run_export(static_cast<int>(choice.args.size()), argv.data()) == 0;
    } catch (const RunEnded&) {
        // Refused: the export would have ended with status 1 here.
    }
    // Done after a refusal too, so that no partial output stays in stdio's buffer for the next
    // run.
    std::fflush(stdout);
    if (written) {
        if (!readable) finding("the export took a document its reader refuses", choice, "");
        size_t length = 0;
        const char* output = run_output(&length);
        check_output(choice, std::string_view(output, length), static_cast<int64_t>(model.leaves.size()));
    }
    reset_between_runs();
    return 0;
}

/*
 * Reads the value tables, any weight tables and any identifier file, checks that they agree row by
 * row, and joins them into one set of profiles that is then written as the input document. Tables
 * are matched by row number, so row r must mean the same sequence in each of them; the checks
 * establish this before any row is joined. Values and weights are moved, not copied, out of the
 * tables in the last step of gather, so the checks have to come first. A fault ends the process
 * with a message.
 */
#include "import_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cell_text.h"
#include "core/fatal.h"
#include "document_writer.h"
#include "import_options.h"
#include "input_file.h"
#include "profile_set.h"
#include "track_table.h"

namespace {

// The comparison is exact as to case: "A.CSV" does not end with ".csv".
bool ends_with(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// A format given by option overrides the file name's ending, and it applies to the weight tables
// as well as to the value tables.
TrackTable read_input(const std::string& path, const ImportOptions& options, TableKind kind) {
    InputFormat format = options.format;
    if (format == InputFormat::guess) {
        if (ends_with(path, ".npy")) format = InputFormat::npy;
        if (ends_with(path, ".tsv") || ends_with(path, ".tab")) format = InputFormat::tsv;
        if (ends_with(path, ".csv")) format = InputFormat::csv;
    }
    if (format == InputFormat::npy) {
        if (path.empty() || path == "-") fatal("Error: a .npy array is read from a file, not standard input\n");
        if (!options.groups.empty()) fatal("Error: --columns applies to tables, not to %s\n", path.c_str());
        return read_npy(path, options, kind);
    }
    // With no format known, the separator is 0, which leaves the choice between comma and tab to
    // read_table.
    const char separator = format == InputFormat::csv ? ',' : format == InputFormat::tsv ? '\t' : 0;
    return read_table(path, separator, options, kind);
}

// One identifier a line (LF, CR LF or CR), after a byte order mark if there is one.
std::vector<std::string> identifier_lines(const std::string& path) {
    const InputFile file(path);
    std::string text;
    char chunk[1 << 12];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.append(chunk, got);
    // Left in place, the mark would become part of the first identifier.
    if (std::string_view(text).starts_with(UTF8_BOM)) text.erase(0, UTF8_BOM.size());
    std::vector<std::string> lines;
    // A line break ends a line rather than starting another: "a\nb\n" gives two identifiers, while
    // the empty line in "a\n\nb" counts as one.
    for (size_t from = 0; from < text.size();) {
        // The minimum turns npos, for a last line without a break, into the end of the text.
        const size_t end = std::min(text.find_first_of("\r\n", from), text.size());
        lines.push_back(text.substr(from, end - from));
        // CR LF is stepped over as one break; taken as two, it would add an empty identifier after
        // every line.
        from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string place = path + ", line " + std::to_string(i + 1);
        // A zero byte is well-formed UTF-8, so check_utf8 would not stop it. Plain text stored as
        // UTF-16 is full of them.
        if (lines[i].find('\0') != std::string::npos) {
            fatal("Error: %s: a zero byte in the identifier '%s' (identifiers are read as UTF-8 text; convert the "
                  "file's encoding)\n",
                  place.c_str(), shown_cell(lines[i]).c_str());
        }
        check_utf8(lines[i], "identifier", place);
    }
    return lines;
}

// The identifiers of the first input name the sequences; a later table must hold the
// same ones in the same order.
void check_rows(const TrackTable& first, const TrackTable& other) {
    if (other.rows.size() != first.rows.size()) {
        fatal("Error: %s has %zu rows, %s has %zu\n", other.source.c_str(), other.rows.size(), first.source.c_str(),
              first.rows.size());
    }
    // A table without identifiers can only be compared by its number of rows.
    if (first.identifiers.empty() || other.identifiers.empty()) return;
    for (size_t r = 0; r < first.rows.size(); ++r) {
        if (other.identifiers[r] != first.identifiers[r]) {
            fatal("Error: %s, line %zu: identifier '%s' where %s has '%s'\n", other.source.c_str(), other.lines[r],
                  shown_cell(other.identifiers[r]).c_str(), first.source.c_str(),
                  shown_cell(first.identifiers[r]).c_str());
        }
    }
}

// Compares from the outside in: rows, then tracks in a row, then values in a track. Each step
// makes the indexes of the next one valid in both tables.
void check_weights(const TrackTable& values, const TrackTable& weights) {
    check_rows(values, weights);
    for (size_t r = 0; r < values.rows.size(); ++r) {
        if (weights.rows[r].size() != values.rows[r].size()) {
            fatal("Error: %s has %zu tracks, %s has %zu\n", weights.source.c_str(), weights.rows[r].size(),
                  values.source.c_str(), values.rows[r].size());
        }
        for (size_t t = 0; t < values.rows[r].size(); ++t) {
            if (weights.rows[r][t].size() != values.rows[r][t].size()) {
                // A source without line numbers is reported by row, counted from 0.
                const std::string where = weights.lines.empty() ? "row " + std::to_string(r)
                                                                : "line " + std::to_string(weights.lines[r]);
                fatal("Error: %s, %s: %zu weights for the %zu values of %s\n", weights.source.c_str(), where.c_str(),
                      weights.rows[r][t].size(), values.rows[r][t].size(), values.source.c_str());
            }
            // As many, but a missing cell elsewhere would pair a value with another's weight.
            const std::vector<uint32_t>& value_places = values.places[r][t];
            const std::vector<uint32_t>& weight_places = weights.places[r][t];
            // With missing cells skipped, values 5,NA,7 and weights 1,2,NA both leave two numbers,
            // yet the second ones come from different columns; their places show it.
            for (size_t i = 0; i < value_places.size(); ++i) {
                if (value_places[i] == weight_places[i]) continue;
                const std::string where = weights.lines.empty() ? "row " + std::to_string(r)
                                                                : "line " + std::to_string(weights.lines[r]);
                fatal("Error: %s, %s: track %zu has a value at position %u in %s but the weight at position %u "
                      "(every weight must stand in the place of its value)\n",
                      weights.source.c_str(), where.c_str(), t + 1, value_places[i], values.source.c_str(),
                      weight_places[i]);
            }
        }
    }
}

// Builds the profiles in three stages: load and compare the tables, settle the track names and
// identifiers, then assemble the sequences.
ProfileSet gather(const ImportOptions& options) {
    std::vector<std::string> inputs = options.inputs;
    if (inputs.empty()) inputs.push_back("-");
    // The i-th weight table belongs to the i-th value table, so the counts must match unless there
    // are no weight tables.
    if (!options.weight_files.empty() && options.weight_files.size() != inputs.size()) {
        fatal("Error: %zu weight tables for %zu value tables; give one for each\n", options.weight_files.size(),
              inputs.size());
    }
    ProfileSet profiles;
    std::vector<TrackTable> tables;
    for (size_t i = 0; i < inputs.size(); ++i) {
        // Standard input can be read only once, so a second "-" would find nothing left.
        if (inputs[i] == "-" && i > 0) fatal("Error: standard input can only be the first table\n");
        tables.push_back(read_input(inputs[i], options, TableKind::values));
        if (i > 0) check_rows(tables[0], tables[i]);
        // Names are collected in table order, the same order in which the tracks are appended to
        // each sequence below.
        for (const std::string& name : tables[i].names) profiles.track_names.push_back(name);
    }
    std::vector<TrackTable> weights;
    for (size_t i = 0; i < options.weight_files.size(); ++i) {
        weights.push_back(read_input(options.weight_files[i], options, TableKind::weights));
        check_weights(tables[i], weights[i]);
    }
    if (!options.names.empty()) {
        // The names given replace the collected ones, whose number is the number of tracks
        // expected.
        if (options.names.size() != profiles.track_names.size()) {
            fatal("Error: --names gives %zu names for %zu tracks\n", options.names.size(),
                  profiles.track_names.size());
        }
        profiles.track_names = options.names;
        for (const std::string& name : options.names) {
            check_utf8(name, "track name", "--names", "give the names in UTF-8");
        }
    }
    // Names from --names have already passed the check above, so a failure here comes from a name
    // the tables supplied.
    for (const std::string& name : profiles.track_names) {
        check_utf8(name, "track name", "a file name", "rename the file or give --names");
    }
    std::vector<std::string> identifiers = tables[0].identifiers;
    // An identifier file replaces whatever identifiers the first table holds.
    if (!options.identifier_file.empty()) {
        identifiers = identifier_lines(options.identifier_file);
        if (identifiers.size() != tables[0].rows.size()) {
            fatal("Error: %s holds %zu identifiers for the %zu rows of %s\n", options.identifier_file.c_str(),
                  identifiers.size(), tables[0].rows.size(), tables[0].source.c_str());
        }
    }
    for (size_t r = 0; r < tables[0].rows.size(); ++r) {
        ImportSequence sequence;
        // Without identifiers from either source, the sequences are named "0", "1", "2" and so on.
        sequence.identifier = identifiers.empty() ? std::to_string(r) : identifiers[r];
        for (size_t i = 0; i < tables.size(); ++i) {
            for (size_t t = 0; t < tables[i].rows[r].size(); ++t) {
                ImportTrack track;
                // Only the inner vectors are emptied; the number of rows, which the outer loop
                // tests, stays the same.
                track.values = std::move(tables[i].rows[r][t]);
                if (!weights.empty()) track.weights = std::move(weights[i].rows[r][t]);
                // Weights held by the table itself take precedence over those of a weight file.
                // With neither, the track's weights stay empty and the writer puts 1 for each
                // value.
                if (!tables[i].weights.empty()) track.weights = std::move(tables[i].weights[r][t]);
                sequence.tracks.push_back(std::move(track));
            }
        }
        profiles.sequences.push_back(std::move(sequence));
    }
    return profiles;
}

// Values below this magnitude keep fewer than four significant digits in the six
// decimals that the result document writes by default (0.000999 is "0.000999").
constexpr float SMALLEST_SIX_DECIMAL_VALUE = 0.001f;

void warn_of_small_values(const ProfileSet& profiles) {
    size_t small = 0;
    for (const ImportSequence& sequence : profiles.sequences) {
        for (const ImportTrack& track : sequence.tracks) {
            for (const float value : track.values) {
                // The comparison adds 1 or 0. Zero is left out because six decimals hold it
                // exactly, and NaN fails the second test.
                small += value != 0.0f && std::fabs(value) < SMALLEST_SIX_DECIMAL_VALUE;
            }
        }
    }
    if (small == 0) return;
    report("Warning: %zu value%s nonzero and below 0.001 in magnitude: the six decimals of the result document keep "
           "fewer than four of their significant digits (aligncluster --exact-numbers writes them exactly)\n",
           small, small == 1 ? " is" : "s are");
}

}  // namespace

// The output is opened only once all input has been read and checked, so a faulty table ends the
// run before an existing output file is touched.
int run_import(int argc, char** argv) {
    const ImportOptions options = parse_import_options(argc, argv);
    const ProfileSet profiles = gather(options);
    warn_of_small_values(profiles);
    OutputFile out(options.output_path);
    write_input_document(out, profiles, options.settings);
    out.finish();
    return 0;
}

// aligncluster-import: turns CSV or TSV tables or NumPy arrays of profiles into an
// input document of aligncluster.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/fatal.h"
#include "document_writer.h"
#include "import_options.h"
#include "profile_set.h"
#include "track_table.h"

namespace {

bool ends_with(const std::string& text, const char* tail) {
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

TrackTable read_input(const std::string& path, const ImportOptions& options) {
    InputFormat format = options.format;
    if (format == InputFormat::guess) {
        if (ends_with(path, ".npy")) format = InputFormat::npy;
        if (ends_with(path, ".tsv") || ends_with(path, ".tab")) format = InputFormat::tsv;
        if (ends_with(path, ".csv")) format = InputFormat::csv;
    }
    if (format == InputFormat::npy) {
        if (path.empty() || path == "-") fatal("Error: a .npy array is read from a file, not standard input\n");
        if (!options.groups.empty()) fatal("Error: --columns applies to tables, not to %s\n", path.c_str());
        return read_npy(path, options);
    }
    const char separator = format == InputFormat::csv ? ',' : format == InputFormat::tsv ? '\t' : 0;
    return read_table(path, separator, options);
}

std::vector<std::string> identifier_lines(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) fatal("Error: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    std::fclose(file);
    return lines;
}

// The identifiers of the first input name the sequences; a later table must hold the
// same ones in the same order.
void check_rows(const TrackTable& first, const TrackTable& other) {
    if (other.rows.size() != first.rows.size()) {
        fatal("Error: %s has %zu rows, %s has %zu\n", other.source.c_str(), other.rows.size(), first.source.c_str(),
              first.rows.size());
    }
    if (first.identifiers.empty() || other.identifiers.empty()) return;
    for (size_t r = 0; r < first.rows.size(); ++r) {
        if (other.identifiers[r] != first.identifiers[r]) {
            fatal("Error: %s, line %zu: identifier '%s' where %s has '%s'\n", other.source.c_str(), other.lines[r],
                  other.identifiers[r].c_str(), first.source.c_str(), first.identifiers[r].c_str());
        }
    }
}

void check_weights(const TrackTable& values, const TrackTable& weights) {
    check_rows(values, weights);
    for (size_t r = 0; r < values.rows.size(); ++r) {
        if (weights.rows[r].size() != values.rows[r].size()) {
            fatal("Error: %s has %zu tracks, %s has %zu\n", weights.source.c_str(), weights.rows[r].size(),
                  values.source.c_str(), values.rows[r].size());
        }
        for (size_t t = 0; t < values.rows[r].size(); ++t) {
            if (weights.rows[r][t].size() != values.rows[r][t].size()) {
                const std::string where = weights.lines.empty() ? "row " + std::to_string(r)
                                                                : "line " + std::to_string(weights.lines[r]);
                fatal("Error: %s, %s: %zu weights for the %zu values of %s\n", weights.source.c_str(), where.c_str(),
                      weights.rows[r][t].size(), values.rows[r][t].size(), values.source.c_str());
            }
        }
    }
}

ProfileSet gather(const ImportOptions& options) {
    std::vector<std::string> inputs = options.inputs;
    if (inputs.empty()) inputs.push_back("-");
    if (!options.weight_files.empty() && options.weight_files.size() != inputs.size()) {
        fatal("Error: %zu weight tables for %zu value tables; give one for each\n", options.weight_files.size(),
              inputs.size());
    }
    ProfileSet profiles;
    std::vector<TrackTable> tables;
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i] == "-" && i > 0) fatal("Error: standard input can only be the first table\n");
        tables.push_back(read_input(inputs[i], options));
        if (i > 0) check_rows(tables[0], tables[i]);
        for (const std::string& name : tables[i].names) profiles.track_names.push_back(name);
    }
    std::vector<TrackTable> weights;
    for (size_t i = 0; i < options.weight_files.size(); ++i) {
        weights.push_back(read_input(options.weight_files[i], options));
        check_weights(tables[i], weights[i]);
    }
    if (!options.names.empty()) {
        if (options.names.size() != profiles.track_names.size()) {
            fatal("Error: --names gives %zu names for %zu tracks\n", options.names.size(),
                  profiles.track_names.size());
        }
        profiles.track_names = options.names;
    }
    std::vector<std::string> identifiers = tables[0].identifiers;
    if (!options.identifier_file.empty()) {
        identifiers = identifier_lines(options.identifier_file);
        if (identifiers.size() != tables[0].rows.size()) {
            fatal("Error: %s holds %zu identifiers for the %zu rows of %s\n", options.identifier_file.c_str(),
                  identifiers.size(), tables[0].rows.size(), tables[0].source.c_str());
        }
    }
    for (size_t r = 0; r < tables[0].rows.size(); ++r) {
        ImportSequence sequence;
        sequence.identifier = identifiers.empty() ? std::to_string(r) : identifiers[r];
        for (size_t i = 0; i < tables.size(); ++i) {
            for (size_t t = 0; t < tables[i].rows[r].size(); ++t) {
                ImportTrack track;
                track.values = std::move(tables[i].rows[r][t]);
                if (!weights.empty()) track.weights = std::move(weights[i].rows[r][t]);
                sequence.tracks.push_back(std::move(track));
            }
        }
        profiles.sequences.push_back(std::move(sequence));
    }
    return profiles;
}

}  // namespace

int main(int argc, char** argv) {
    const ImportOptions options = parse_import_options(argc, argv);
    const ProfileSet profiles = gather(options);
    OutputFile out(options.output_path);
    write_input_document(out, profiles, options.settings);
    out.finish();
    return 0;
}

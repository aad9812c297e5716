// The command line of aligncluster-import.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum class InputFormat { guess, csv, tsv, npy };
enum class MissingCells { end, skip };  // a missing cell ends its row, or is left out
enum class HeaderRow { detect, present, absent };

struct ColumnRange {
    size_t first;  // columns counted from 1, the identifier being column 1
    size_t last;
};

struct ImportOptions {
    std::vector<std::string> inputs;        // empty: standard input
    std::vector<std::string> weight_files;  // one per input, or none
    std::string identifier_file;            // .npy inputs: one identifier per line
    std::string output_path;
    InputFormat format = InputFormat::guess;
    MissingCells missing = MissingCells::end;
    HeaderRow header = HeaderRow::detect;
    std::vector<ColumnRange> groups;    // column groups, each one track
    size_t track_count = 0;             // 0, or the value columns split into this many tracks
    bool skip_text = false;             // columns of text left out instead of refused
    bool long_form = false;             // rows of identifier, position, value (track, weight)
    std::vector<std::string> names;     // track names
    // Settings of the document, as key and JSON number text, in the order given.
    std::vector<std::pair<std::string, std::string>> settings;
};

extern const char* const IMPORT_USAGE;

ImportOptions parse_import_options(int argc, char** argv);

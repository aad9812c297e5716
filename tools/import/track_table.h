// One input of an import (a CSV or TSV table or a .npy array) read into tracks: for
// every row an identifier and the values of each track the input gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import_options.h"

struct TrackTable {
    std::string source;
    std::vector<std::string> identifiers;           // empty for an array
    std::vector<std::vector<std::vector<float>>> rows;  // row, track, values
    std::vector<std::string> names;                 // one per track
    std::vector<size_t> lines;                      // where each row begins (tables)
    // Where each value stood: its offset in its column group or its position in the
    // array's row (row, track, values). Weights must stand where their values do.
    std::vector<std::vector<std::vector<uint32_t>>> places;
    // Weights in the same places as the values, when the table gives them (--long); empty
    // otherwise.
    std::vector<std::vector<std::vector<float>>> weights;
};

// What a table gives: the values, or the weights of the values of another table (whole
// numbers, as the merge counts them).
enum class TableKind { values, weights };

// Reads a CSV or TSV table; `separator` 0 guesses it from the first line.
TrackTable read_table(const std::string& path, char separator, const ImportOptions& options, TableKind kind);
// Reads a 2-D or 3-D array of float32 or float64.
TrackTable read_npy(const std::string& path, const ImportOptions& options, TableKind kind);

// The number a table cell spells: a decimal number with an optional sign, fraction and
// exponent, rounded once to single precision. Ends the process with a message naming
// the place for any other text and for numbers beyond single precision.
float cell_number(const std::string& cell, const std::string& source, size_t line, size_t column);
// Empty, NA and NaN (in any case) mark a missing value.
bool is_missing_cell(const std::string& cell);
// Whether the text is a decimal number: an optional sign, digits with an optional
// fraction, an optional exponent.
bool spells_decimal(const std::string& text);
// A table's name without folder and suffix ("values" for standard input), which
// names its tracks.
std::string stem_of(const std::string& path);

class TableReader;
// Reads the rows of a long table (--long) into `table`, whose source is set.
void read_long_rows(TableReader& reader, const std::string& path, const ImportOptions& options, TrackTable& table);
// "FILE, line L, column C", as messages name a cell.
std::string cell_place(const std::string& source, size_t line, size_t column);

/*
 * Turns a separated-text table with one sequence a row into a TrackTable, and defines the cell
 * tests and conversions that the long-table reader uses too. read_table opens the input and hands
 * long tables on to read_long_rows. For the others it sets aside a header, lets the first data row
 * fix the columns of each track, and applies that choice to the rows, so the choice must come
 * before a track is read. Rows, places, identifiers and lines get one entry a row and share their
 * index. Input that does not fit ends the process.
 */
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cell_text.h"
#include "core/fatal.h"
#include "input_file.h"
#include "output_file.h"
#include "profile_set.h"
#include "table_reader.h"
#include "track_table.h"

// Case does not matter: '', 'NA' and 'NaN' are missing, but 'N/A' is text. Values are tested with
// this before cell_number, which refuses all three of the missing spellings.
bool is_missing_cell(const std::string& cell) {
    return cell.empty() || strcasecmp(cell.c_str(), "na") == 0 || strcasecmp(cell.c_str(), "nan") == 0;
}

// Accepts an optional sign, digits with at most one point, and an optional exponent, and must use
// up the whole text: '-.5', '5.' and '1e-3' pass; '.', '1e', 'inf', '0x10' and ' 1' do not.
bool spells_decimal(const std::string& text) {
    size_t i = 0, digits = 0;
    const size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
    if (i < n && text[i] == '.') {
        for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponent_digits = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == n;
}

// Cuts the directory and the last extension: 'd/a.tar.gz' gives 'a.tar'. A name whose only dot
// comes first, such as '.csv', is kept whole rather than left empty.
std::string stem_of(const std::string& path) {
    if (path.empty() || path == "-") return "values";
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string cell_place(const std::string& source, size_t line, size_t column) {
    return source + ", line " + std::to_string(line) + ", column " + std::to_string(column);
}

// strtof alone would also take hexadecimal, 'inf', leading blanks or only the front of a cell, so
// the spelling is checked first. A number such as 1e39 is well spelled but becomes infinite, hence
// the test after the conversion.
float cell_number(const std::string& cell, const std::string& source, size_t line, size_t column) {
    if (!spells_decimal(cell)) {
        fatal("Error: %s, line %zu, column %zu: '%s' is not a number\n", source.c_str(), line, column,
              shown_cell(cell).c_str());
    }
    const float value = std::strtof(cell.c_str(), nullptr);
    if (std::isinf(value)) {
        fatal("Error: %s, line %zu, column %zu: %s is beyond single precision\n", source.c_str(), line, column,
              shown_cell(cell).c_str());
    }
    return value;
}

namespace {

// A header row: detected when some value cell holds text and none a number (a row of
// numbers with one typo stays data, and its error is reported), or when the first cell
// is empty and every other one filled, as pandas writes the header over its index.
bool is_header_row(const std::vector<std::string>& cells, HeaderRow header) {
    if (header != HeaderRow::detect) return header == HeaderRow::present;
    bool text = false, number = false, missing = false;
    for (size_t c = 1; c < cells.size(); ++c) {
        if (is_missing_cell(cells[c])) {
            missing = true;
            continue;
        }
        (spells_decimal(cells[c]) ? number : text) = true;
    }
    // 'id,p1,p2' is a header and 'a,1,x' is data. ',0,1' is a header though its cells are numbers,
    // while ',0,NA' is data.
    return (text && !number) || (cells.size() > 1 && cells[0].empty() && !missing);
}

// The columns (from 1) of each track, chosen on the first data row: each column group
// given, the value columns split into equal groups, or every column after the
// identifier. Columns whose first cell holds text are left out with --skip-text and
// refused without it; a group reaches into later rows longer than the first.
struct TrackColumns {
    std::vector<ColumnRange> ranges;
    std::vector<bool> text;  // by column from 1; columns beyond it hold values
    size_t width = 0;        // the cells of the header, or else of the first data row
};

TrackColumns choose_track_columns(const std::vector<std::string>& first_row, const std::vector<std::string>& header,
                                  const std::string& source, size_t line, const ImportOptions& options) {
    TrackColumns chosen;
    chosen.width = header.empty() ? first_row.size() : header.size();
    chosen.ranges = options.groups;
    // Without --tracks the range is open, so a later, longer row is read to its end. With --tracks
    // it stops at the width, because the columns are split into equal parts.
    if (chosen.ranges.empty()) chosen.ranges.push_back({2, options.track_count != 0 ? chosen.width : SIZE_MAX});
    chosen.text.assign(chosen.width + 1, false);
    for (const ColumnRange& range : chosen.ranges) {
        for (size_t c = range.first; c <= range.last && c <= first_row.size(); ++c) {
            const std::string& cell = first_row[c - 1];
            if (is_missing_cell(cell) || spells_decimal(cell)) continue;
            if (!options.skip_text) {
                const std::string name = c <= header.size() && !header[c - 1].empty()
                                             ? " \"" + shown_cell(header[c - 1]) + "\"" : "";
                fatal("Error: %s, line %zu, column %zu: the column%s holds text ('%s'); --skip-text leaves such "
                      "columns out\n",
                      source.c_str(), line, c, name.c_str(), shown_cell(cell).c_str());
            }
            chosen.text[c] = true;
        }
    }
    if (options.track_count == 0) return chosen;
    std::vector<size_t> columns;
    for (size_t c = 2; c <= chosen.width; ++c) {
        if (!chosen.text[c]) columns.push_back(c);
    }
    const size_t n = options.track_count;
    // Zero columns must be tested apart, since 0 % n is 0 and the ranges would then have a width
    // of 0.
    if (columns.empty() || columns.size() % n != 0) {
        fatal("Error: --tracks %zu: the %zu value columns of %s do not form %zu tracks of equal width\n", n,
              columns.size(), source.c_str(), n);
    }
    const size_t each = columns.size() / n;
    chosen.ranges.clear();
    // For two tracks, if column 3 of columns 2 to 8 is text, the list is 2, 4, 5, 6, 7, 8 and the
    // ranges are 2-5 and 6-8. Column 3 lies within the first range, and track_values leaves it out
    // by its text mark.
    for (size_t t = 0; t < n; ++t) chosen.ranges.push_back({columns[t * each], columns[(t + 1) * each - 1]});
    return chosen;
}

// The track of the columns of `range` in one row, text columns left out; a missing
// cell ends it or is left out.
std::vector<float> track_values(const std::vector<std::string>& cells, const ColumnRange& range,
                                const std::vector<bool>& text, const std::string& source, size_t line,
                                const ImportOptions& options, TableKind kind, std::vector<uint32_t>& places) {
    std::vector<float> values;
    size_t ended_at = 0;  // column of the missing cell that ended the track
    // A short row just gives a shorter track, or an empty one if it ends before the range. The
    // row's end also stops an open range.
    for (size_t c = range.first; c <= range.last && c <= cells.size(); ++c) {
        if (c < text.size() && text[c]) continue;
        const std::string& cell = cells[c - 1];
        if (is_missing_cell(cell)) {
            // Trailing missing cells are accepted: after the identifier, '1,2,NA,' gives two
            // values, while '1,NA,3' is refused at the 3 unless --missing skip is given.
            if (options.missing == MissingCells::end && ended_at == 0) ended_at = c;
            continue;
        }
        if (ended_at != 0) {
            fatal("Error: %s, line %zu, column %zu: a value after the missing cell in column %zu "
                  "(--missing skip leaves missing cells out)\n",
                  source.c_str(), line, c, ended_at);
        }
        if (values.size() == MOST_VALUES) {
            fatal("Error: %s, line %zu, column %zu: more than %zu values in one track\n", source.c_str(), line, c,
                  MOST_VALUES);
        }
        const float value = cell_number(cell, source, line, c);
        if (kind == TableKind::weights && !is_counted_weight(value)) {
            check_weight(value, cell_place(source, line, c), &cell);
        }
        values.push_back(value);
        // Counted from the start of the range, with left-out cells included: in a range from
        // column 2, a value in column 4 gets place 2 even if column 3 was left out.
        places.push_back(static_cast<uint32_t>(c - range.first));
    }
    return values;
}

// Each track is named after the header cell over its first column, or "FILE A-B"; the
// only track of a table without column groups after the table.
std::vector<std::string> track_names(const TrackColumns& chosen, const std::vector<std::string>& header,
                                     size_t header_line, const std::string& path, const std::string& source,
                                     const ImportOptions& options) {
    const std::string stem = stem_of(path);
    if (options.groups.empty() && options.track_count == 0) return {stem};
    std::vector<std::string> names;
    for (const ColumnRange& range : chosen.ranges) {
        const bool named = range.first <= header.size() && !header[range.first - 1].empty();
        if (named) check_utf8(header[range.first - 1], "column name", cell_place(source, header_line, range.first));
        // A group over columns 5 to 7 of 't.csv' without a header is named 't 5-7'.
        names.push_back(named ? header[range.first - 1]
                              : stem + " " + std::to_string(range.first) + "-" + std::to_string(range.last));
    }
    return names;
}

}  // namespace

TrackTable read_table(const std::string& path, char separator, const ImportOptions& options, TableKind kind) {
    TrackTable table;
    const bool from_stdin = path.empty() || path == "-";
    table.source = from_stdin ? "standard input" : path;
    if (from_stdin) note_terminal_input("aligncluster-import", "a table");
    const InputFile file(path);
    TableReader reader(file.get(), table.source, separator);
    if (options.long_form) {
        read_long_rows(reader, path, options, table);
        return table;
    }

    std::vector<std::string> cells, header;
    size_t header_line = 0;
    bool first = true, chosen_yet = false;
    TrackColumns chosen;
    while (reader.next_row(cells)) {
        const size_t line = reader.line();
        if (first) {
            first = false;
            if (is_header_row(cells, options.header)) {
                header = cells;
                header_line = line;
                continue;
            }
        }
        if (!header.empty() && cells.size() > header.size()) {
            fatal("Error: %s, line %zu: %zu cells, more than the %zu of the header row\n", table.source.c_str(), line,
                  cells.size(), header.size());
        }
        if (table.rows.size() == MOST_SEQUENCES) {
            fatal("Error: %s, line %zu: more than %zu rows (sequences)\n", table.source.c_str(), line, MOST_SEQUENCES);
        }
        if (!chosen_yet) {
            chosen = choose_track_columns(cells, header, table.source, line, options);
            chosen_yet = true;
        }
        // A header row already bounds the width above, so this matters for tables without one: the
        // equal split has no track for a further column.
        if (options.track_count != 0 && cells.size() > chosen.width) {
            fatal("Error: %s, line %zu: %zu cells, more than the %zu of the first row (--tracks splits those)\n",
                  table.source.c_str(), line, cells.size(), chosen.width);
        }
        std::vector<std::vector<float>> tracks;
        std::vector<std::vector<uint32_t>> places(chosen.ranges.size());
        for (size_t t = 0; t < chosen.ranges.size(); ++t) {
            tracks.push_back(track_values(cells, chosen.ranges[t], chosen.text, table.source, line, options, kind,
                                          places[t]));
        }
        table.places.push_back(std::move(places));
        check_utf8(cells[0], "identifier", cell_place(table.source, line, 1));
        table.identifiers.push_back(cells[0]);
        table.rows.push_back(std::move(tracks));
        table.lines.push_back(line);
    }
    // A table with no data rows still gets its columns from the header, so that its tracks can be
    // named. With --tracks and no header either, there are no columns to split and this call ends
    // the process.
    if (!chosen_yet) chosen = choose_track_columns({}, header, table.source, header_line, options);
    table.names = track_names(chosen, header, header_line, path, table.source, options);
    return table;
}

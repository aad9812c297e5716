#include <cerrno>
#include <cmath>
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

bool is_missing_cell(const std::string& cell) {
    return cell.empty() || strcasecmp(cell.c_str(), "na") == 0 || strcasecmp(cell.c_str(), "nan") == 0;
}

namespace {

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

std::string stem_of(const std::string& path) {
    if (path.empty() || path == "-") return "values";
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

std::string cell_place(const std::string& source, size_t line, size_t column) {
    return source + ", line " + std::to_string(line) + ", column " + std::to_string(column);
}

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

TrackTable read_table(const std::string& path, char separator, const ImportOptions& options, TableKind kind) {
    TrackTable table;
    const bool from_stdin = path.empty() || path == "-";
    table.source = from_stdin ? "standard input" : path;
    if (from_stdin) note_terminal_input("aligncluster-import", "a table");
    const InputFile file(path);
    TableReader reader(file.get(), table.source, separator);

    std::vector<std::string> cells, header;
    size_t header_line = 0;
    bool first = true;
    while (reader.next_row(cells)) {
        const size_t line = reader.line();
        if (first) {
            first = false;
            // Detected: some value cell holds text and none a number. A row of numbers
            // with one typo stays data, and its error is reported.
            bool is_header = options.header == HeaderRow::present;
            if (options.header == HeaderRow::detect) {
                bool text = false, number = false;
                for (size_t c = 1; c < cells.size(); ++c) {
                    if (is_missing_cell(cells[c])) continue;
                    (spells_decimal(cells[c]) ? number : text) = true;
                }
                is_header = text && !number;
            }
            if (is_header) {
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
        // The tracks of the row: each column group, or every cell after the identifier.
        std::vector<ColumnRange> groups = options.groups;
        if (groups.empty()) groups.push_back({2, cells.size() < 2 ? 1 : cells.size()});
        std::vector<std::vector<float>> tracks;
        for (const ColumnRange& g : groups) {
            std::vector<float> values;
            size_t ended_at = 0;  // column of the missing cell that ended the track
            for (size_t c = g.first; c <= g.last && c <= cells.size(); ++c) {
                const std::string& cell = cells[c - 1];
                if (is_missing_cell(cell)) {
                    if (options.missing == MissingCells::end && ended_at == 0) ended_at = c;
                    continue;
                }
                if (ended_at != 0) {
                    fatal("Error: %s, line %zu, column %zu: a value after the missing cell in column %zu "
                          "(--missing skip leaves missing cells out)\n",
                          table.source.c_str(), line, c, ended_at);
                }
                if (values.size() == MOST_VALUES) {
                    fatal("Error: %s, line %zu, column %zu: more than %zu values in one track\n",
                          table.source.c_str(), line, c, MOST_VALUES);
                }
                const float value = cell_number(cell, table.source, line, c);
                if (kind == TableKind::weights) check_weight(value, cell_place(table.source, line, c), &cell);
                values.push_back(value);
            }
            tracks.push_back(std::move(values));
        }
        check_utf8(cells[0], "identifier", cell_place(table.source, line, 1));
        table.identifiers.push_back(cells[0]);
        table.rows.push_back(std::move(tracks));
        table.lines.push_back(line);
    }

    const std::string stem = stem_of(path);
    if (options.groups.empty()) {
        table.names.push_back(stem);
    } else {
        for (const ColumnRange& g : options.groups) {
            const bool named = g.first <= header.size() && !header[g.first - 1].empty();
            if (named) check_utf8(header[g.first - 1], "column name", cell_place(table.source, header_line, g.first));
            table.names.push_back(named ? header[g.first - 1]
                                        : stem + " " + std::to_string(g.first) + "-" + std::to_string(g.last));
        }
    }
    return table;
}

/*
 * Each cell writer puts the separator first unless the cell opens its row, and only text cells can
 * end up between quotation marks.
 */
#include "table_output.h"

#include <string>

#include "utf8_text.h"

void TableOutput::text(std::string_view raw) {
    separate();
    const std::string cell = valid_utf8(raw);
    // A comma alone calls for quotes in CSV but not in TSV.
    if (cell.find_first_of(std::string{separator_} + "\"\r\n") == std::string_view::npos) {
        out_.put(cell);
        return;
    }
    out_.put('"');
    for (const char c : cell) {
        if (c == '"') out_.put('"');
        out_.put(c);
    }
    out_.put('"');
}

void TableOutput::number(float value) {
    separate();
    char buffer[32];
    out_.put(shortest_float(value, buffer));
}

void TableOutput::number(double value) {
    separate();
    char buffer[32];
    out_.put(shortest_double(value, buffer));
}

void TableOutput::integer(long long value) {
    separate();
    out_.put(std::to_string(value));
}

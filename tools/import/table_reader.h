// Rows of a CSV or TSV table, read as a stream. A cell may stand between quotation
// marks, and then hold separators, line breaks and doubled quotation marks; white space
// around an unquoted cell is dropped. Blank lines are skipped.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class TableReader {
public:
    // `separator` 0: a tab in the first line makes the table TSV, otherwise CSV.
    TableReader(std::FILE* file, std::string source, char separator);

    // The next row's cells; false at the end of the table.
    bool next_row(std::vector<std::string>& cells);
    // The line on which the row last returned begins, from 1.
    size_t line() const { return row_line_; }
    const std::string& source() const { return source_; }

private:
    int get();
    void fill();

    std::FILE* file_;
    std::string source_;
    char separator_;
    std::vector<char> buffer_;
    size_t at_ = 0, end_ = 0;
    // A terminal gives more after an end of input: once seen, it is never read again.
    bool at_end_ = false;
    size_t line_ = 1, row_line_ = 0;
};

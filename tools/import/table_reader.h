// Rows of a CSV or TSV table, read as a stream. A cell may stand between quotation
// marks, and then hold separators, line breaks and doubled quotation marks; white space
// around an unquoted cell is dropped. Blank lines are skipped. A UTF-8 byte order mark
// at the start is skipped; LF, CR LF and a CR alone end a line (a line break inside a
// quoted cell is kept as LF). A zero byte in a cell ends the process with a message:
// it is the mark of a file in another encoding (UTF-16) or of one that is not text.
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
    int get_byte();
    // The next byte, with every line end folded into LF; EOF at the end.
    int get();
    void fill();
    void check_read() const;
    // Reads a quoted cell after its opening quotation mark; returns what follows it (the
    // separator, LF or EOF).
    int read_quoted(std::string& cell, size_t column);
    void finish_cell(std::string& cell, bool quoted, std::vector<std::string>& cells) const;

    std::FILE* file_;
    std::string source_;
    char separator_;
    std::vector<char> buffer_;
    size_t at_ = 0, end_ = 0;
    // A terminal gives more after an end of input: once seen, it is never read again.
    bool at_end_ = false;
    size_t line_ = 1, row_line_ = 0;
};

/*
 * Turns a buffered byte stream into rows of cells. fill() loads the buffer, get_byte() takes bytes
 * from it, get() folds line ends, and next_row() builds cells from the result, calling
 * read_quoted() at an opening quotation mark and finish_cell() where a cell ends. They share the
 * unread window from at_ to end_ and the line counters, so rows come strictly in input order.
 * Malformed input and read errors end the process through fatal().
 */
#include "table_reader.h"

#include <cerrno>
#include <cstring>

#include "cell_text.h"
#include "core/fatal.h"

TableReader::TableReader(std::FILE* file, std::string source, char separator)
    : file_(file), source_(std::move(source)), separator_(separator), buffer_(1 << 16) {
    fill();
    // fread() returns less than asked only at the end or on an error, so one fill holds a byte
    // order mark whole.
    if (std::string_view(buffer_.data(), end_).starts_with(UTF8_BOM)) at_ = UTF8_BOM.size();
    if (separator_ != 0) return;
    // The first line decides; it stays in the buffer for reading.
    separator_ = ',';
    size_t scanned = at_;
    while (true) {
        for (; scanned < end_; ++scanned) {
            if (buffer_[scanned] == '\n' || buffer_[scanned] == '\r') return;
            if (buffer_[scanned] == '\t') {
                separator_ = '\t';
                return;
            }
        }
        // A first line longer than the buffer makes it grow, at first from 65536 to 131072 bytes;
        // fill() would overwrite bytes that are still to be read as cells.
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        if (at_end_) return;
        const size_t wanted = buffer_.size() - end_;
        const size_t got = std::fread(buffer_.data() + end_, 1, wanted, file_);
        end_ += got;
        at_end_ = got < wanted;
        check_read();
    }
}

void TableReader::check_read() const {
    if (std::ferror(file_)) fatal("Error: cannot read %s: %s\n", source_.c_str(), std::strerror(errno));
}

void TableReader::fill() {
    at_ = 0;
    end_ = at_end_ ? 0 : std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (end_ < buffer_.size()) at_end_ = true;
    check_read();
}

int TableReader::get_byte() {
    if (at_ == end_) fill();
    if (at_ == end_) return EOF;
    return static_cast<unsigned char>(buffer_[at_++]);
}

int TableReader::get() {
    const int c = get_byte();
    if (c != '\r') return c;
    // CR LF, and a CR alone, end a line as LF does.
    const int next = get_byte();
    // Stepping back works even when get_byte() had to refill, as at_ is then 1. EOF took no byte,
    // so nothing is given back.
    if (next != '\n' && next != EOF) --at_;  // get_byte() has just taken it from the buffer
    return '\n';
}

void TableReader::finish_cell(std::string& cell, bool quoted, std::vector<std::string>& cells) const {
    if (!quoted) {
        const size_t first = cell.find_first_not_of(" \t");
        const size_t last = cell.find_last_not_of(" \t");
        // With two spaces before "a b" and one after, first is 2 and last is 4, which keeps three
        // characters.
        cell = first == std::string::npos ? std::string() : cell.substr(first, last - first + 1);
    }
    if (cell.find('\0') != std::string::npos) {
        fatal("Error: %s, line %zu, column %zu: a zero byte in the cell '%s' (a table is read as UTF-8 text; "
              "convert the file's encoding)\n",
              source_.c_str(), row_line_, cells.size() + 1, shown_cell(cell).c_str());
    }
    cells.push_back(std::move(cell));
    cell.clear();
}

bool TableReader::next_row(std::vector<std::string>& cells) {
    cells.clear();
    while (true) {
        int c = get();
        if (c == EOF) return false;
        row_line_ = line_;
        std::string cell;
        bool quoted = false, blank = true;
        while (true) {
            if (c == EOF || c == '\n') {
                if (c == '\n') ++line_;
                finish_cell(cell, quoted, cells);
                break;
            }
            if (c == separator_) {
                finish_cell(cell, quoted, cells);
                quoted = false;
                blank = false;
            } else if (c == '"' && !quoted && cell.find_first_not_of(" \t") == std::string::npos) {
                // The byte after the quoted cell is already in c, so the loop continues without
                // another get(), which would lose it.
                c = read_quoted(cell, cells.size() + 1);
                quoted = true;
                blank = false;
                continue;
            } else {
                if (c != ' ' && c != '\t') blank = false;
                cell += static_cast<char>(c);
            }
            c = get();
        }
        // A lone separator gives two empty cells and counts as a row, as does a line holding just
        // an empty quoted cell; a line of spaces does not.
        if (!blank || cells.size() > 1) return true;
        cells.clear();  // a blank line
    }
}

int TableReader::read_quoted(std::string& cell, size_t column) {
    // Up to the quotation mark that is not doubled.
    cell.clear();
    const size_t opened = line_;
    int c;
    for (c = get();; c = get()) {
        if (c == EOF) fatal("Error: %s, line %zu: a quoted cell is never closed\n", source_.c_str(), opened);
        if (c == '"') {
            c = get();
            // For "a""b" the second of the doubled marks is added once, giving a"b; after a single
            // mark, c is already the byte behind the cell.
            if (c != '"') break;
        }
        if (c == '\n') ++line_;
        cell += static_cast<char>(c);
    }
    // Only white space may follow the closing quotation mark.
    while ((c == ' ' || c == '\t') && c != separator_) c = get();
    if (c != separator_ && c != '\n' && c != EOF) {
        fatal("Error: %s, line %zu, column %zu: text after a quoted cell\n", source_.c_str(), line_, column);
    }
    // A line break returned here is not yet in line_; next_row() counts it.
    return c;
}

#include "table_reader.h"

#include <cerrno>
#include <cstring>

#include "core/fatal.h"

TableReader::TableReader(std::FILE* file, std::string source, char separator)
    : file_(file), source_(std::move(source)), separator_(separator), buffer_(1 << 16) {
    if (separator_ != 0) return;
    // The first line decides; it stays in the buffer for reading.
    separator_ = ',';
    size_t scanned = 0;
    while (true) {
        for (; scanned < end_; ++scanned) {
            if (buffer_[scanned] == '\n') return;
            if (buffer_[scanned] == '\t') {
                separator_ = '\t';
                return;
            }
        }
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        if (at_end_) break;
        const size_t wanted = buffer_.size() - end_;
        const size_t got = std::fread(buffer_.data() + end_, 1, wanted, file_);
        end_ += got;
        at_end_ = got < wanted;
    }
    if (std::ferror(file_)) fatal("Error: cannot read %s: %s\n", source_.c_str(), std::strerror(errno));
}

void TableReader::fill() {
    at_ = 0;
    end_ = at_end_ ? 0 : std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (end_ < buffer_.size()) at_end_ = true;
    if (std::ferror(file_)) fatal("Error: cannot read %s: %s\n", source_.c_str(), std::strerror(errno));
}

int TableReader::get() {
    if (at_ == end_) fill();
    if (at_ == end_) return EOF;
    return static_cast<unsigned char>(buffer_[at_++]);
}

bool TableReader::next_row(std::vector<std::string>& cells) {
    cells.clear();
    while (true) {
        int c = get();
        if (c == EOF) return false;
        row_line_ = line_;
        std::string cell;
        bool quoted = false, blank = true;
        auto finish_cell = [&]() {
            if (!quoted) {
                const size_t first = cell.find_first_not_of(" \t");
                const size_t last = cell.find_last_not_of(" \t\r");
                cell = first == std::string::npos ? std::string() : cell.substr(first, last - first + 1);
            }
            cells.push_back(std::move(cell));
            cell.clear();
            quoted = false;
        };
        for (;; c = get()) {
            if (c == EOF || c == '\n') {
                if (c == '\n') ++line_;
                finish_cell();
                break;
            }
            if (c == separator_) {
                finish_cell();
                blank = false;
                continue;
            }
            if (c == '"' && cell.find_first_not_of(" \t") == std::string::npos && !quoted) {
                // A quoted cell, up to the quotation mark that is not doubled.
                cell.clear();
                quoted = true;
                blank = false;
                const size_t opened = line_;
                for (c = get();; c = get()) {
                    if (c == EOF) {
                        fatal("Error: %s, line %zu: a quoted cell is never closed\n", source_.c_str(), opened);
                    }
                    if (c == '"') {
                        c = get();
                        if (c != '"') break;
                    }
                    if (c == '\n') ++line_;
                    cell += static_cast<char>(c);
                }
                // Only white space may follow the closing quotation mark.
                while (c == ' ' || c == '\t' || c == '\r') {
                    if (c == separator_) break;
                    c = get();
                }
                if (c != separator_ && c != '\n' && c != EOF) {
                    fatal("Error: %s, line %zu, column %zu: text after a quoted cell\n", source_.c_str(), line_,
                          cells.size() + 1);
                }
                at_ -= c == EOF ? 0 : 1;  // the separator or the line break is read again
                continue;
            }
            if (c != ' ' && c != '\t' && c != '\r') blank = false;
            cell += static_cast<char>(c);
        }
        if (!blank || cells.size() > 1) return true;
        cells.clear();  // a blank line
    }
}

// Rows of a CSV or TSV table: cells separated by a comma or a tab, one line per row.
// A text cell that holds the separator, a quotation mark or a line break is written
// between quotation marks with its quotation marks doubled; text is written as valid
// UTF-8 (valid_utf8).
#pragma once

#include <string_view>

#include "output_file.h"

enum class TableFormat { csv, tsv, npy };

class TableOutput {
public:
    TableOutput(OutputFile& out, TableFormat format) : out_(out), separator_(format == TableFormat::tsv ? '\t' : ',') {}

    void text(std::string_view cell);
    void number(float value);
    void number(double value);
    void integer(long long value);
    void empty() { separate(); }
    void end_row() {
        out_.put('\n');
        first_ = true;
    }

private:
    void separate() {
        if (!first_) out_.put(separator_);
        first_ = false;
    }
    OutputFile& out_;
    char separator_;
    bool first_ = true;
};

/*
 * Strict checks of exported text and bytes: delimited tables, .npy arrays, linkage matrices and
 * Newick trees. Every check returns an empty string on acceptance and otherwise a message for the
 * first broken rule it meets. The two parsers also fill output arguments, which may hold partial
 * results after a failure, so read them only when the message is empty. The functions share no
 * state and can be called in any order.
 */
#include "export_check.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Walks the text once, with two flags telling whether a cell is open in quotes or has just been
// closed. With a comma as separator, a,"b""c" and a newline give one row of two cells, a and b"c.
// Empty text is accepted and gives no rows.
std::string parse_table(std::string_view text, char separator, TableRows& rows) {
    rows.clear();
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false, after_quote = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                // Skips the second quote of the pair, which would otherwise be taken as the
                // closing one.
                ++i;
            } else {
                quoted = false;
                after_quote = true;
            }
            continue;
        }
        if (c == separator || c == '\n') {
            row.push_back(cell);
            cell.clear();
            after_quote = false;
            if (c == '\n') {
                if (!rows.empty() && row.size() != rows[0].size()) return "rows of different lengths";
                rows.push_back(row);
                row.clear();
            }
            continue;
        }
        if (after_quote) return "text after a closing quote";
        if (c == '"') {
            if (!cell.empty()) return "a quote inside an unquoted cell";
            quoted = true;
            continue;
        }
        if (c == '\r') return "a carriage return outside quotes";
        cell += c;
    }
    if (quoted) return "an unterminated quoted cell";
    if (!row.empty() || !cell.empty()) return "a last row without a newline";
    return "";
}

// On success data is a view into bytes, so the caller must keep that storage alive while using it.
std::string parse_npy(std::string_view bytes, const char* descr, std::vector<uint64_t>& shape,
                      std::string_view& data) {
    if (bytes.size() < 10 || bytes.substr(0, 8) != std::string_view("\x93NUMPY\x01\x00", 8)) return "no .npy magic";
    // Little-endian length: bytes 118 and 0 give 118, and 10 + 118 = 128 is a multiple of 64. The
    // unsigned casts keep bytes above 127 from turning negative.
    const size_t header_length = static_cast<unsigned char>(bytes[8]) | static_cast<size_t>(static_cast<unsigned char>(bytes[9])) << 8;
    if (10 + header_length > bytes.size() || (10 + header_length) % 64 != 0) return "a header not padded to 64 bytes";
    const std::string header(bytes.substr(10, header_length));
    const std::string start = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (";
    if (header.compare(0, start.size(), start) != 0 || header.back() != '\n') return "an unexpected header: " + header;
    shape.clear();
    const char* p = header.c_str() + start.size();
    uint64_t cells = 1;
    while (*p >= '0' && *p <= '9') {
        char* end = nullptr;
        shape.push_back(std::strtoull(p, &end, 10));
        cells *= shape.back();
        p = end;
        // Skipping an optional comma and space reads both (5,) and (5, 4); the latter gives 20
        // cells, or 160 bytes for <f8.
        if (*p == ',') ++p;
        if (*p == ' ') ++p;
    }
    if (*p != ')' || shape.empty()) return "a shape that does not parse: " + header;
    data = bytes.substr(10 + header_length);
    const uint64_t item = std::strcmp(descr, "<f8") == 0 ? 8 : 4;
    if (data.size() != cells * item) return "data of another size than the shape";
    return "";
}

// Row r creates node n + r, so with 3 leaves the second row may name node 3, the first merge.
std::string check_linkage(const std::vector<double>& cells, int64_t leaves, bool monotonic) {
    const int64_t n = leaves;
    const int64_t rows = static_cast<int64_t>(cells.size() / 4);
    if (cells.size() % 4 != 0 || rows != (n > 0 ? n - 1 : 0)) return "not n - 1 rows of 4 columns";
    std::vector<double> size(static_cast<size_t>(n + rows), 1.0);
    std::vector<bool> taken(static_cast<size_t>(n + rows), false);
    for (int64_t r = 0; r < rows; ++r) {
        const double* row = &cells[static_cast<size_t>(4 * r)];
        for (int c = 0; c < 2; ++c) {
            const double child = row[c];
            // NaN fails the floor comparison and infinities fail the range tests, so the casts to
            // an index below only see valid nodes.
            if (child != std::floor(child) || child < 0 || child >= static_cast<double>(n + r)) {
                return "a child that is not an earlier node";
            }
            if (taken[static_cast<size_t>(child)]) return "a node that is the child of two merges";
            taken[static_cast<size_t>(child)] = true;
        }
        if (!std::isfinite(row[2]) || row[2] < 0) return "a height that is negative or not finite";
        // Index 4 * r - 2 is the previous row's height column.
        if (monotonic && r > 0 && row[2] < cells[static_cast<size_t>(4 * r - 2)]) return "a height that falls";
        size[static_cast<size_t>(n + r)] = size[static_cast<size_t>(row[0])] + size[static_cast<size_t>(row[1])];
        if (row[3] != size[static_cast<size_t>(n + r)]) return "a size that is not the sum of its children's";
    }
    return "";
}

std::string check_newick(std::string_view text, int64_t leaves) {
    if (text.size() < 2 || text.substr(text.size() - 2) != ";\n") return "no \";\" and newline at the end";
    int64_t depth = 0, commas = 0;
    bool quoted = false;
    // Stops before the final semicolon and newline, which the character test below would reject.
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            // A doubled quote inside a quoted label stays in it.
            if (quoted && i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
                continue;
            }
            quoted = !quoted;
            continue;
        }
        if (quoted) continue;
        if (c == '\n' || c == ';' || c == ' ' || c == '[' || c == ']') return "a character that ends or breaks the tree";
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) return "a closing parenthesis too many";
        if (c == ',') ++commas;
        if (c == ',' && depth == 0) return "a comma outside every parenthesis";
    }
    if (quoted) return "an unterminated quoted label";
    if (depth != 0) return "unbalanced parentheses";
    // Each comma outside quotes separates two siblings: ((a,b),c) has 2 commas and 3 leaves.
    if (commas + 1 != leaves) return "not one label per leaf";
    return "";
}

// Checks of what aligncluster-export writes, apart from the export's own code: a table
// is well-formed CSV or TSV, a .npy array has a sound header and as many bytes as its
// shape says, a linkage matrix has SciPy's shape and meaning, a Newick tree is balanced.
// Each returns an empty text when the output is sound, otherwise what is wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using TableRows = std::vector<std::vector<std::string>>;

// Splits `text` into rows of cells (quoted cells unquoted); every row ends in a newline
// and has as many cells as the first.
std::string parse_table(std::string_view text, char separator, TableRows& rows);

// The shape of a .npy array of `descr` ("<f4" or "<f8") and its data after the header.
std::string parse_npy(std::string_view bytes, const char* descr, std::vector<uint64_t>& shape,
                      std::string_view& data);

// Rows of child, child, height, size for `leaves` leaves: n - 1 rows, children whole
// numbers below n + row that no other row took, heights finite and not negative (and
// never falling along the rows when `monotonic`), sizes the sum of the children's.
std::string check_linkage(const std::vector<double>& cells, int64_t leaves, bool monotonic);

// One line ending in ";\n", parentheses balanced outside quoted labels, and `leaves`
// labels of leaves (one more than the commas).
std::string check_newick(std::string_view text, int64_t leaves);

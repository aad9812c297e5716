// The header of a NumPy .npy file (format version 1.0) of little-endian floating-point
// numbers in C order, as the export tool writes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Magic, version, header length and the padded dictionary, ending in a newline, so
// that the data begins at a multiple of 64 bytes.
// `descr` is "<f4" or "<f8".
std::string npy_header(const char* descr, const std::vector<uint64_t>& shape);

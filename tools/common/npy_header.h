// The header of a NumPy .npy file: written for little-endian floating-point numbers in
// C order (format version 1.0), and its dictionary read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Magic, version, header length and the padded dictionary, ending in a newline, so
// that the data begins at a multiple of 64 bytes.
// `descr` is "<f4" or "<f8".
std::string npy_header(const char* descr, const std::vector<uint64_t>& shape);

// The three entries of a header's dictionary, such as
//   {'descr': '<f4', 'fortran_order': False, 'shape': (3, 10), }
struct NpyDictionary {
    std::string descr;
    bool fortran_order = false;
    std::vector<uint64_t> shape;  // each length below 2^40
};

// Reads the dictionary (padding and the final newline included). False, with `fault`
// saying what is wrong ("the .npy header ..."), for anything but the three keys each
// given once; a repeated key is refused because readers disagree on which one counts.
bool read_npy_dictionary(std::string_view text, NpyDictionary& dictionary, std::string& fault);

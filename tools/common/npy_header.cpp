#include "npy_header.h"

std::string npy_header(const char* descr, const std::vector<uint64_t>& shape) {
    std::string dictionary = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (";
    for (size_t i = 0; i < shape.size(); ++i) {
        dictionary += std::to_string(shape[i]);
        if (i + 1 < shape.size() || shape.size() == 1) dictionary += ",";
        if (i + 1 < shape.size()) dictionary += " ";
    }
    dictionary += "), }";
    const size_t fixed = 10;  // magic (6), version (2), header length (2)
    const size_t total = fixed + dictionary.size() + 1;
    dictionary.append((64 - total % 64) % 64, ' ');
    dictionary += '\n';
    std::string header = "\x93NUMPY";
    header += '\x01';
    header += '\x00';
    const size_t length = dictionary.size();
    header += static_cast<char>(length & 0xFF);
    header += static_cast<char>(length >> 8);
    return header + dictionary;
}

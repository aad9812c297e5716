#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/fatal.h"
#include "profile_set.h"
#include "track_table.h"

namespace {

struct NpyHeader {
    bool is_double = false;
    std::vector<uint64_t> shape;
};

// Finds `'key':` in the header's dictionary and returns the text after it.
std::string value_after(const std::string& dictionary, const char* key, const std::string& source) {
    const std::string quoted = std::string("'") + key + "'";
    size_t at = dictionary.find(quoted);
    if (at == std::string::npos) fatal("Error: %s: the .npy header has no %s\n", source.c_str(), quoted.c_str());
    at = dictionary.find(':', at + quoted.size());
    if (at == std::string::npos) fatal("Error: %s: a .npy header that cannot be read\n", source.c_str());
    const size_t start = dictionary.find_first_not_of(' ', at + 1);
    return start == std::string::npos ? std::string() : dictionary.substr(start);
}

NpyHeader read_npy_header(std::FILE* file, const std::string& source) {
    unsigned char fixed[8];
    if (std::fread(fixed, 1, 8, file) != 8 || std::memcmp(fixed, "\x93NUMPY", 6) != 0) {
        fatal("Error: %s: not a .npy file\n", source.c_str());
    }
    const int major = fixed[6];
    if (major < 1 || major > 3) fatal("Error: %s: .npy format version %d is not read\n", source.c_str(), major);
    uint64_t length = 0;
    unsigned char size_bytes[4] = {0, 0, 0, 0};
    const size_t size_count = major == 1 ? 2 : 4;
    if (std::fread(size_bytes, 1, size_count, file) != size_count) fatal("Error: %s: not a .npy file\n", source.c_str());
    for (size_t i = size_count; i-- > 0;) length = length * 256 + size_bytes[i];
    if (length > (1u << 20)) fatal("Error: %s: a .npy header of %llu bytes\n", source.c_str(),
                                   static_cast<unsigned long long>(length));
    std::string dictionary(length, '\0');
    if (std::fread(dictionary.data(), 1, length, file) != length) fatal("Error: %s: not a .npy file\n", source.c_str());

    NpyHeader header;
    const std::string descr = value_after(dictionary, "descr", source);
    if (descr.rfind("'<f4'", 0) == 0) {
        header.is_double = false;
    } else if (descr.rfind("'<f8'", 0) == 0) {
        header.is_double = true;
    } else {
        const size_t close = descr.find('\'', 1);
        fatal("Error: %s: the array holds %s; float32 or float64, little-endian (<f4, <f8), are read\n",
              source.c_str(), descr.substr(0, close == std::string::npos ? 8 : close + 1).c_str());
    }
    if (value_after(dictionary, "fortran_order", source).rfind("False", 0) != 0) {
        fatal("Error: %s: the array is in Fortran order; save it in C order\n", source.c_str());
    }
    const std::string shape = value_after(dictionary, "shape", source);
    size_t i = shape.find('(');
    const size_t close = shape.find(')');
    if (i != 0 || close == std::string::npos) fatal("Error: %s: a .npy shape that cannot be read\n", source.c_str());
    for (++i; i < close;) {
        while (i < close && (shape[i] == ' ' || shape[i] == ',')) ++i;
        if (i == close) break;
        uint64_t n = 0;
        size_t digits = 0;
        for (; i < close && shape[i] >= '0' && shape[i] <= '9'; ++i, ++digits) {
            if (n > (uint64_t{1} << 40)) fatal("Error: %s: a .npy shape that cannot be read\n", source.c_str());
            n = n * 10 + static_cast<uint64_t>(shape[i] - '0');
        }
        if (digits == 0) fatal("Error: %s: a .npy shape that cannot be read\n", source.c_str());
        header.shape.push_back(n);
    }
    if (header.shape.size() != 2 && header.shape.size() != 3) {
        fatal("Error: %s: the array has %zu dimensions; 2 (sequences x positions) or 3 (sequences x tracks x "
              "positions) are read\n",
              source.c_str(), header.shape.size());
    }
    return header;
}

double little_endian_number(const unsigned char* bytes, bool is_double) {
    uint64_t bits = 0;
    const size_t n = is_double ? 8 : 4;
    for (size_t i = n; i-- > 0;) bits = (bits << 8) | bytes[i];
    if (is_double) {
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    const uint32_t narrow = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &narrow, 4);
    return f;
}

}  // namespace

TrackTable read_npy(const std::string& path, const ImportOptions& options) {
    TrackTable table;
    table.source = path;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) fatal("Error: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    const NpyHeader header = read_npy_header(file, path);
    const uint64_t rows = header.shape[0];
    const uint64_t tracks = header.shape.size() == 3 ? header.shape[1] : 1;
    const uint64_t positions = header.shape.back();
    if (rows > MOST_SEQUENCES) {
        fatal("Error: %s: %llu rows (sequences), more than %zu\n", path.c_str(), static_cast<unsigned long long>(rows),
              MOST_SEQUENCES);
    }
    if (tracks > (1u << 16) || positions > (uint64_t{1} << 32)) {
        fatal("Error: %s: an array of %llu tracks of %llu positions\n", path.c_str(),
              static_cast<unsigned long long>(tracks), static_cast<unsigned long long>(positions));
    }
    const size_t width = header.is_double ? 8 : 4;
    std::vector<unsigned char> bytes(static_cast<size_t>(positions) * width);
    for (uint64_t r = 0; r < rows; ++r) {
        std::vector<std::vector<float>> row_tracks;
        for (uint64_t t = 0; t < tracks; ++t) {
            if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
                fatal("Error: %s: the array ends before its row %llu\n", path.c_str(),
                      static_cast<unsigned long long>(r + 1));
            }
            std::vector<float> values;
            uint64_t ended_at = 0;  // position of the NaN that ended the track, from 1
            for (uint64_t k = 0; k < positions; ++k) {
                const double number = little_endian_number(bytes.data() + k * width, header.is_double);
                if (std::isnan(number)) {
                    if (options.missing == MissingCells::end && ended_at == 0) ended_at = k + 1;
                    continue;
                }
                const std::string place = "row " + std::to_string(r) + (tracks > 1 ? ", track " + std::to_string(t) : "") +
                                          ", position " + std::to_string(k);
                if (ended_at != 0) {
                    fatal("Error: %s, %s: a value after the NaN at position %llu (--missing skip leaves NaN out)\n",
                          path.c_str(), place.c_str(), static_cast<unsigned long long>(ended_at - 1));
                }
                if (values.size() == MOST_VALUES) {
                    fatal("Error: %s, %s: more than %zu values in one track\n", path.c_str(), place.c_str(), MOST_VALUES);
                }
                const float value = static_cast<float>(number);
                if (std::isinf(value)) fatal("Error: %s, %s: a value beyond single precision\n", path.c_str(), place.c_str());
                values.push_back(value);
            }
            row_tracks.push_back(std::move(values));
        }
        table.rows.push_back(std::move(row_tracks));
    }
    std::fclose(file);
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".npy") == 0) stem.resize(stem.size() - 4);
    for (uint64_t t = 0; t < tracks; ++t) table.names.push_back(tracks == 1 ? stem : stem + " " + std::to_string(t));
    return table;
}

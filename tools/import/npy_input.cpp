/*
 * Reads a NumPy array of two or three dimensions into a TrackTable of single-precision values. The
 * header is read first, from the same stream, and leaves it at the first byte of the data;
 * read_npy then walks rows, tracks and positions in file order, so nothing may be skipped or read
 * twice. Tracks are read through a fixed-size buffer, and bytes are turned into numbers without
 * relying on the machine's byte order. Input that does not fit ends the process through fatal or
 * check_weight.
 */
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "cell_text.h"
#include "core/fatal.h"
#include "input_file.h"
#include "npy_header.h"
#include "profile_set.h"
#include "track_table.h"

namespace {

// The array as read_npy walks it; a two-dimensional array has one track. Positions may exceed
// MOST_VALUES, because only numbers that are kept count towards that limit.
struct NpyLayout {
    bool is_double = false;
    uint64_t rows = 0, tracks = 0, positions = 0;
};

// Every length is checked here, before anything is allocated for the data.
NpyLayout read_npy_layout(std::FILE* file, const std::string& source) {
    unsigned char fixed[8];
    if (std::fread(fixed, 1, 8, file) != 8 || std::memcmp(fixed, "\x93NUMPY", 6) != 0) {
        fatal("Error: %s: not a .npy file\n", source.c_str());
    }
    const int major = fixed[6];
    if (major < 1 || major > 3) fatal("Error: %s: .npy format version %d is not read\n", source.c_str(), major);
    uint64_t length = 0;
    unsigned char size_bytes[4] = {0, 0, 0, 0};
    // Format version 1 stores the header's length in two bytes, later ones in four. It is
    // little-endian, so the loop starts from the last byte: 0x80 0x01 gives 1 * 256 + 128 = 384.
    const size_t size_count = major == 1 ? 2 : 4;
    if (std::fread(size_bytes, 1, size_count, file) != size_count) fatal("Error: %s: not a .npy file\n", source.c_str());
    for (size_t i = size_count; i-- > 0;) length = length * 256 + size_bytes[i];
    // The length comes from the file, so it is limited to 1 MiB before a string of that size is
    // made.
    if (length > (1u << 20)) fatal("Error: %s: a .npy header of %llu bytes\n", source.c_str(),
                                   static_cast<unsigned long long>(length));
    std::string text(length, '\0');
    if (std::fread(text.data(), 1, length, file) != length) fatal("Error: %s: not a .npy file\n", source.c_str());

    NpyDictionary dictionary;
    std::string fault;
    if (!read_npy_dictionary(text, dictionary, fault)) fatal("Error: %s: %s\n", source.c_str(), fault.c_str());
    NpyLayout layout;
    if (dictionary.descr == "<f4" || dictionary.descr == "<f8") {
        layout.is_double = dictionary.descr == "<f8";
    } else {
        fatal("Error: %s: the array holds '%s'; float32 or float64, little-endian (<f4, <f8), are read\n",
              source.c_str(), shown_cell(dictionary.descr).c_str());
    }
    if (dictionary.fortran_order) {
        fatal("Error: %s: the array is in Fortran order; save it in C order\n", source.c_str());
    }
    const std::vector<uint64_t>& shape = dictionary.shape;
    if (shape.size() != 2 && shape.size() != 3) {
        fatal("Error: %s: the array has %zu dimensions; 2 (sequences x positions) or 3 (sequences x tracks x "
              "positions) are read\n",
              source.c_str(), shape.size());
    }
    layout.rows = shape[0];
    layout.tracks = shape.size() == 3 ? shape[1] : 1;
    layout.positions = shape.back();
    if (layout.rows > MOST_SEQUENCES) {
        fatal("Error: %s: %llu rows (sequences), more than %zu\n", source.c_str(),
              static_cast<unsigned long long>(layout.rows), MOST_SEQUENCES);
    }
    if (layout.tracks == 0) fatal("Error: %s: the array has 0 tracks (its middle axis is empty)\n", source.c_str());
    if (layout.rows * layout.tracks > MOST_TRACKS_IN_ALL) {
        fatal("Error: %s: %llu rows of %llu tracks, more than %zu tracks in all\n", source.c_str(),
              static_cast<unsigned long long>(layout.rows), static_cast<unsigned long long>(layout.tracks),
              MOST_TRACKS_IN_ALL);
    }
    return layout;
}

// Builds the bit pattern from the highest byte down, whatever the machine's byte order: 00 00 80
// 3F becomes 0x3F800000, which is 1.0f.
double little_endian_number(const unsigned char* bytes, bool is_double) {
    uint64_t bits = 0;
    const size_t n = is_double ? 8 : 4;
    for (size_t i = n; i-- > 0;) bits = (bits << 8) | bytes[i];
    if (is_double) {
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // Narrowed first so that memcpy copies the low 32 bits; the first four bytes of the 64-bit
    // number would be the high ones on a big-endian machine.
    const uint32_t narrow = static_cast<uint32_t>(bits);
    float f;
    std::memcpy(&f, &narrow, 4);
    return f;
}

// Positions read at a time: a row may be far longer than a track can be (NaN after
// its values), and the file may be shorter than its header says.
constexpr uint64_t POSITIONS_PER_READ = 4096;

}  // namespace

// Fills rows, places and names; identifiers and lines are left as they are, since the array holds
// neither.
TrackTable read_npy(const std::string& path, const ImportOptions& options, TableKind kind) {
    TrackTable table;
    table.source = path;
    const InputFile file(path);
    const NpyLayout layout = read_npy_layout(file.get(), path);
    const size_t width = layout.is_double ? 8 : 4;
    std::vector<unsigned char> bytes(POSITIONS_PER_READ * width);
    for (uint64_t r = 0; r < layout.rows; ++r) {
        std::vector<std::vector<float>> row_tracks;
        std::vector<std::vector<uint32_t>> row_places(layout.tracks);
        for (uint64_t t = 0; t < layout.tracks; ++t) {
            std::vector<float> values;
            uint64_t ended_at = 0;  // position of the NaN that ended the track, from 1
            // The whole axis is read even after a NaN has ended the track: the next track starts
            // right behind it, and a later number must still be found and refused.
            for (uint64_t from = 0; from < layout.positions; from += POSITIONS_PER_READ) {
                const uint64_t count = std::min(POSITIONS_PER_READ, layout.positions - from);
                if (std::fread(bytes.data(), width, count, file.get()) != count) {
                    fatal("Error: %s: the array ends before its row %llu\n", path.c_str(),
                          static_cast<unsigned long long>(r + 1));
                }
                for (uint64_t i = 0; i < count; ++i) {
                    const uint64_t k = from + i;
                    const double number = little_endian_number(bytes.data() + i * width, layout.is_double);
                    if (std::isnan(number)) {
                        // Stored as position plus 1 so that 0 can mean no NaN yet; a NaN at
                        // position 0 gives 1.
                        if (options.missing == MissingCells::end && ended_at == 0) ended_at = k + 1;
                        continue;
                    }
                    const float value = static_cast<float>(number);
                    const bool bad_weight = kind == TableKind::weights && !is_counted_weight(value);
                    // An acceptable value passes this one test. Otherwise the conditions are tried
                    // again one by one for their message, and check_weight comes last because a
                    // bad weight is then the only cause left. The narrowed number is tested, so
                    // that 1e300, finite as a double, is refused as infinite.
                    if (ended_at == 0 && values.size() < MOST_VALUES && !std::isinf(value) && !bad_weight) {
                        values.push_back(value);
                        // With --missing skip, the numbers 5, NaN, 7 give the values 5, 7 and the
                        // places 0, 2.
                        row_places[t].push_back(static_cast<uint32_t>(k));
                        continue;
                    }
                    // A message's place, formed only for the value that has one.
                    const std::string place = "row " + std::to_string(r) +
                                              (layout.tracks > 1 ? ", track " + std::to_string(t) : "") +
                                              ", position " + std::to_string(k);
                    if (ended_at != 0) {
                        fatal("Error: %s, %s: a value after the NaN at position %llu (--missing skip leaves NaN out)\n",
                              path.c_str(), place.c_str(), static_cast<unsigned long long>(ended_at - 1));
                    }
                    if (values.size() == MOST_VALUES) {
                        fatal("Error: %s, %s: more than %zu values in one track\n", path.c_str(), place.c_str(),
                              MOST_VALUES);
                    }
                    if (std::isinf(value)) {
                        fatal("Error: %s, %s: a value beyond single precision\n", path.c_str(), place.c_str());
                    }
                    check_weight(value, path + ", " + place, nullptr);
                }
            }
            row_tracks.push_back(std::move(values));
        }
        table.rows.push_back(std::move(row_tracks));
        table.places.push_back(std::move(row_places));
    }
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only a final '.npy' is cut, so 'a.b.npy' gives 'a.b', and a file called just '.npy' keeps
    // its name.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".npy") == 0) stem.resize(stem.size() - 4);
    for (uint64_t t = 0; t < layout.tracks; ++t) {
        table.names.push_back(layout.tracks == 1 ? stem : stem + " " + std::to_string(t));
    }
    return table;
}

/*
 * Writes the document piece by piece, as JSON text, straight to the output: the counts and
 * settings, then each sequence with its tracks. Strings are escaped here, while setting keys and
 * numbers go out exactly as the caller gives them.
 */
#include "document_writer.h"

#include <cmath>
#include <cstdio>

namespace {

void put_json_string(OutputFile& out, const std::string& text) {
    out.put('"');
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.put('\\');
            out.put(c);
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out.put(escape);
        } else {
            out.put(c);
        }
    }
    out.put('"');
}

// The tool reads a number without a fraction as a whole number, and so "-0" as +0:
// negative zero is written with a fraction.
std::string_view number_text(float number, char (&buffer)[32]) {
    if (number == 0.0f && std::signbit(number)) return "-0.0";
    return shortest_float(number, buffer);
}

// Writes exactly `count` numbers and puts 1 wherever `numbers` is too short: an empty vector with
// count 3 gives [1,1,1].
void put_numbers(OutputFile& out, const std::vector<float>& numbers, size_t count) {
    char buffer[32];
    out.put('[');
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) out.put(',');
        out.put(i < numbers.size() ? number_text(numbers[i], buffer) : std::string_view("1"));
    }
    out.put(']');
}

}  // namespace

void write_input_document(OutputFile& out, const ProfileSet& profiles,
                          const std::vector<std::pair<std::string, std::string>>& settings) {
    out.put("{\"sequencecount\":" + std::to_string(profiles.sequences.size()) +
            ",\"trackcount\":" + std::to_string(profiles.track_names.size()));
    // The key is not escaped and the number is not quoted, so both must already be valid JSON.
    for (const auto& [key, number] : settings) out.put(",\"" + key + "\":" + number);
    out.put(",\"sequences\":[");
    for (size_t s = 0; s < profiles.sequences.size(); ++s) {
        const ImportSequence& sequence = profiles.sequences[s];
        out.put(s > 0 ? ",\n{\"identifier\":" : "\n{\"identifier\":");
        put_json_string(out, sequence.identifier);
        out.put(",\"tracks\":[");
        for (size_t t = 0; t < sequence.tracks.size(); ++t) {
            const ImportTrack& track = sequence.tracks[t];
            out.put(t > 0 ? ",{\"name\":" : "{\"name\":");
            put_json_string(out, profiles.track_names[t]);
            out.put(",\"trk\":");
            put_numbers(out, track.values, track.values.size());
            out.put(",\"weight\":");
            // The count comes from the values, so both arrays of a track have the same length even
            // when no weights were given.
            put_numbers(out, track.weights, track.values.size());
            out.put('}');
        }
        out.put("]}");
    }
    out.put("\n]}\n");
}

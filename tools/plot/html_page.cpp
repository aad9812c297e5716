/*
 * Streams the viewer page to an OutputFile in reading order: head and style, markup, a JSON block
 * with the data, then the script. Number arrays and texts go into the JSON as base64, while single
 * numbers and colours are written plainly. The small put_ helpers each end their entry with a
 * comma, so the order inside put_data matters: the last entry has to close without one. Finishing
 * the output is left to the caller.
 */
#include "html_page.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "base64_text.h"
#include "colour_scale.h"
#include "output_file.h"
#include "profile_palette.h"

namespace {

// The bytes of numbers in little-endian order, the order of the page's typed arrays.
template <typename T>
std::vector<uint8_t> little_endian(const std::vector<T>& numbers) {
    // Copying raw bytes only makes sense for plain numbers, not for types that hold pointers or
    // padding.
    static_assert(std::is_arithmetic_v<T>);
    std::vector<uint8_t> bytes(numbers.size() * sizeof(T));
    if constexpr (std::endian::native == std::endian::little) {
        // An empty vector may return a null pointer from data(), which memcpy must not be given
        // even for zero bytes.
        if (!numbers.empty()) std::memcpy(bytes.data(), numbers.data(), bytes.size());
    } else {
        for (size_t i = 0; i < numbers.size(); ++i) {
            uint8_t raw[sizeof(T)];
            std::memcpy(raw, &numbers[i], sizeof(T));
            // Reverses the bytes of each number: a four-byte 1, stored as 00 00 00 01 on a
            // big-endian machine, becomes 01 00 00 00.
            for (size_t b = 0; b < sizeof(T); ++b) bytes[i * sizeof(T) + b] = raw[sizeof(T) - 1 - b];
        }
    }
    return bytes;
}

// `"key":"base64",`; text from the document travels only so, never raw inside the page.
template <typename T>
void put_array(OutputFile& out, const char* key, const std::vector<T>& numbers) {
    out.put("\"");
    out.put(key);
    out.put("\":\"");
    const std::vector<uint8_t> bytes = little_endian(numbers);
    put_base64(out, bytes.data(), bytes.size());
    out.put("\",");
}

// The base64 alphabet has no quotes, backslashes or angle brackets, so a name containing a closing
// script tag can neither end the JSON string nor the element around it.
void put_text(OutputFile& out, const char* key, const std::string& text) {
    out.put("\"");
    out.put(key);
    out.put("\":\"");
    put_base64(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    out.put("\",");
}

// A long long takes at most 20 characters and the punctuation 4, which leaves room for keys of up
// to 39; snprintf would cut a longer one.
void put_number(OutputFile& out, const char* key, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, "\"%s\":%lld,", key, value);
    out.put(text);
}

// The heatmaps' ramp in 256 steps, the SVG's, and the flat clusters' colours: the eight
// of the profile palette, not the SVG's ten cluster colours (cluster_marks.h).
void put_colours(OutputFile& out) {
    out.put("\"ramp\":[");
    for (int k = 0; k < 256; ++k) {
        if (k > 0) out.put(',');
        out.put('"');
        // Dividing by 255 and not 256 makes the first and last entries the exact ends of the ramp,
        // 0 and 1.
        out.put(ramp_colour(k / 255.0));
        out.put('"');
    }
    out.put("],\"clusterColours\":[");
    for (size_t k = 0; k < 8; ++k) {
        if (k > 0) out.put(',');
        out.put('"');
        out.put(profile_colour(k));
        out.put('"');
    }
    out.put("],");
}

void put_data(OutputFile& out, const ResultModel& document, const ViewerData& data, const std::string& title) {
    out.put("<script type=\"application/json\" id=\"viewer-data\">{");
    put_text(out, "title", title);
    put_number(out, "scoreStyle", document.scoreStyle);
    put_number(out, "usemirroring", document.usemirroring);
    put_number(out, "frameStart", data.frame_start);
    put_number(out, "frameWidth", data.frame_width);
    put_colours(out);
    put_array(out, "ss1", data.ss1);
    put_array(out, "ss2", data.ss2);
    put_array(out, "height", data.height);
    put_array(out, "distance", data.distance);
    put_text(out, "identifiers", data.identifiers);
    put_array(out, "identifierEnds", data.identifier_ends);
    put_array(out, "leafOrder", data.leaf_order);
    put_array(out, "rowStart", data.row_start);
    put_array(out, "rowMirrored", data.row_mirrored);
    // tracks comes last because it is closed by hand: JSON allows no comma before the final brace.
    out.put("\"tracks\":[");
    for (size_t t = 0; t < data.tracks.size(); ++t) {
        if (t > 0) out.put(',');
        out.put('{');
        put_text(out, "name", data.tracks[t].name);
        put_array(out, "lengths", data.tracks[t].lengths);
        // Written out instead of calling put_array, whose trailing comma would stand before the
        // closing brace of the track.
        out.put("\"values\":\"");
        const std::vector<uint8_t> bytes = little_endian(data.tracks[t].values);
        put_base64(out, bytes.data(), bytes.size());
        out.put("\"}");
    }
    out.put("]}</script>\n");
}

}  // namespace

void write_html_page(const ResultModel& document, const ViewerData& data, const std::string& title,
                     OutputFile& out) {
    out.put(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // The page holds everything it shows: it may load nothing from anywhere.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>aligncluster viewer</title>\n<style>\n");
    out.put(VIEWER_STYLE);
    out.put("</style>\n</head>\n<body>\n");
    out.put(VIEWER_BODY);
    // The data must precede the script: an inline script runs as soon as the parser reaches it,
    // and the viewer-data element has to exist by then. The title also travels here, as base64,
    // while the head keeps a fixed one.
    put_data(out, document, data, title);
    out.put("<script>\n");
    out.put(VIEWER_SCRIPT);
    out.put("</script>\n</body>\n</html>\n");
}

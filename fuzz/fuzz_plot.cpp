// The plotting program's reader and drawing on arbitrary bytes: every document is either
// refused with a fatal error or drawn, and every picture drawn is well-formed XML.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/fatal.h"
#include "plot_svg.h"
#include "plot_input.h"
#include "xml_check.h"

namespace {

struct DrawingEnded {};

[[noreturn]] void leave_drawing() { throw DrawingEnded{}; }

// Every track index (or the last alone), the profiles of the last few clusters, and the
// options chosen by the input's last byte (a space or a newline there keeps the defaults).
PlotSettings settings_for(const ResultModel& document, unsigned char last) {
    PlotSettings settings;
    size_t tracks = 0;
    for (const ResultSequence& s : document.sequences) tracks = std::max(tracks, s.tracks.size());
    for (size_t t = 0; t < tracks; ++t) settings.tracks.push_back(t);
    if (last > ' ') {
        settings.shared_scale = (last & 1) != 0;
        settings.row_height = (last >> 1) & 3;  // 0: chosen from the rows
        settings.panel_width = 60 + 37 * ((last >> 3) & 3);
        settings.frame_labels.step = (last & 0x20) != 0 ? -0.0833 : 1;
        settings.frame_labels.origin = (last & 0x40) != 0 ? 1e6 : 0;
        // As with --track: the last track index alone.
        if ((last & 0x80) != 0 && tracks > 1) settings.tracks = {tracks - 1};
        // As with --clusters: a cut below some of the merges, with the widest heatmaps.
        settings.has_cut = (last & 0x18) == 0x18;
        settings.kept_merges = static_cast<size_t>(last >> 2) % (document.clusters.size() + 1);
    }
    for (size_t p = document.sequences.size(); p-- > 0 && settings.profile_positions.size() < 3;) {
        if (!is_leaf(document.sequences[p])) settings.profile_positions.push_back(static_cast<int64_t>(p));
    }
    // Small pictures keep every run quick; the bound itself is part of what is tested.
    settings.max_svg_bytes = size_t{1} << 20;
    return settings;
}

// The checker itself, on texts whose answer is known: a checker that accepted everything
// would let every run pass.
void check_the_checker() {
    struct Case {
        const char* text;
        bool well_formed;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<svg a=\"1\" b='&lt;&#65;&#x42;'><g/><t>x &amp; y</t></svg>\n", true},
        {"<a><!-- note --></a>", true},
        {"<a><b></a></b>", false},
        {"<a>", false},
        {"<a/><b/>", false},
        {"<a x=\"1\" x=\"2\"/>", false},
        {"<a x=\"<\"/>", false},
        {"<a>&nbsp;</a>", false},
        {"<a>&#0;</a>", false},
        {"<a>\xEF\xBF\xBE</a>", false},
        {"<a>\x01</a>", false},
        {"<a>\xC3</a>", false},
        {"<a>]]></a>", false},
        {"<a x=1/>", false},
    };
    for (const Case& c : cases) {
        std::string why;
        if (xml_well_formed(c.text, why) != c.well_formed) {
            std::fprintf(stderr, "the XML checker is wrong about: %s (%s)\n", c.text, why.c_str());
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    check_the_checker();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fatal_exit_hook = leave_drawing;
    // fmemopen wants a buffer of at least one byte.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty()) return 0;
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) return 0;
    try {
        const ResultModel document = read_plot_document(file, "input");
        const std::string svg = plot_svg(document, settings_for(document, data[size - 1]));
        std::string why;
        if (!xml_well_formed(svg, why)) {
            std::fprintf(stderr, "the picture is not well-formed XML: %s\n", why.c_str());
            std::abort();
        }
    } catch (const DrawingEnded&) {
        // A refused document: the program would have ended with status 1 here.
    }
    std::fclose(file);
    return 0;
}

// aligncluster-plot: draws a result document of aligncluster as an SVG picture.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "flat_clusters.h"
#include "core/file_replacement.h"
#include "html_page.h"
#include "output_file.h"
#include "plot_options.h"
#include "plot_svg.h"
#include "plot_input.h"

// The build passes the project version; a build without it still names one.
#ifndef ALIGNCLUSTER_VERSION
#define ALIGNCLUSTER_VERSION "1.0.0"
#endif

namespace {

// An empty path or "-" means standard input, which is left open; a named file is closed here once
// read. The code after the failed open relies on fatal not returning.
ResultModel read_input(const std::string& path, bool cluster_values) {
    if (path.empty() || path == "-") return read_plot_document(stdin, "standard input", cluster_values);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) fatal("Error: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    ResultModel document = read_plot_document(file, path, cluster_values);
    std::fclose(file);
    return document;
}

// A named file takes the place of an existing one only once the whole picture is in it.
void write_all(const std::string& path, const std::string& svg) {
    const bool to_stdout = path.empty() || path == "-";
    std::FILE* file = stdout;
    if (!to_stdout) {
        const int descriptor = begin_file_replacement(path.c_str());
        // A failed replacement and a failed fdopen both end as a null file, so the single check
        // below reports either with its errno.
        file = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
    }
    if (file == nullptr) fatal("Error: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
    const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    // The order matters: the buffer is flushed first so that all bytes have reached the descriptor
    // before finish_file_replacement runs. After a short write or failed flush, the replacement is
    // never finished. That function returns an error number, which is stored in errno for the
    // message. Standard output is flushed but not closed.
    if (!written || std::fflush(file) != 0 ||
        (!to_stdout && ((errno = finish_file_replacement()) != 0 || std::fclose(file) != 0))) {
        fatal("Error: cannot write %s: %s\n", to_stdout ? "standard output" : path.c_str(), std::strerror(errno));
    }
}

// Document positions of the clusters with the given merge numbers, in the order given.
std::vector<int64_t> profile_positions(const ResultModel& document, const std::vector<long>& orders) {
    // The result runs parallel to orders, so a number given twice yields its position twice.
    // Leaves are skipped even if their order matches, and the first matching cluster wins.
    std::vector<int64_t> positions;
    for (const long order : orders) {
        int64_t found = -1;
        for (size_t p = 0; p < document.sequences.size() && found < 0; ++p) {
            const ResultSequence& s = document.sequences[p];
            if (!is_leaf(s) && s.order == order) found = static_cast<int64_t>(p);
        }
        if (found < 0) fatal("Error: --profiles: no cluster with merge number %ld\n", order);
        positions.push_back(found);
    }
    return positions;
}

// Reads the document, settles the tracks, then takes one of two ways: the HTML page, streamed to
// its file, or the SVG, built fully in memory. The HTML way returns before the profile, cut and
// size settings are looked at, so those options affect only the SVG.
void draw(const PlotOptions& options) {
    const ResultModel document = read_input(options.input_path, !options.html);

    size_t track_count = 0;
    // Sequences may hold different numbers of tracks, so the largest count decides which indices
    // exist.
    for (const ResultSequence& s : document.sequences) track_count = std::max(track_count, s.tracks.size());
    PlotSettings settings;
    if (options.track >= 0) {
        // The cast is sound only after the test for a negative track, which would otherwise wrap
        // to a huge index.
        if (static_cast<size_t>(options.track) >= track_count) {
            fatal("Error: --track %ld: the result has %zu track indices\n", options.track, track_count);
        }
        settings.tracks.push_back(static_cast<size_t>(options.track));
    } else {
        // The limit applies to the HTML page as well, but not to a track chosen by number, which
        // always draws just one.
        if (track_count > MAX_DRAWN_TRACKS) {
            fatal("Error: the result has %zu track indices, more than the %zu that one picture draws; choose "
                  "one with --track\n",
                  track_count, MAX_DRAWN_TRACKS);
        }
        for (size_t t = 0; t < track_count; ++t) settings.tracks.push_back(t);
    }
    if (options.html) {
        // Everything that can fail on the result fails before the output is opened.
        const ViewerData data = viewer_data(document, settings.tracks);
        OutputFile out(options.output_path);
        const bool from_stdin = options.input_path.empty() || options.input_path == "-";
        write_html_page(document, data, from_stdin ? "standard input" : options.input_path, out);
        out.finish();
        return;
    }
    settings.profile_positions = profile_positions(document, options.profile_orders);
    settings.panel_width = options.panel_width;
    settings.row_height = options.row_height;
    settings.frame_labels = options.frame_labels;
    settings.shared_scale = options.shared_scale;
    settings.has_cut = options.clusters > 0 || options.has_score;
    // Both kinds of cut end in the same kept_merges. If both were set, the score's would stand,
    // being assigned second.
    if (options.clusters > 0) settings.kept_merges = merges_kept_for_count(document, options.clusters, "--clusters");
    if (options.has_score) settings.kept_merges = merges_kept_for_score(document, options.score);
    // plot_svg returns the complete text before write_all opens anything, so an error while
    // drawing leaves an existing output file as it was.
    write_all(options.output_path, plot_svg(document, settings));
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe on standard output then shows as a write error with its message.
    std::signal(SIGPIPE, SIG_IGN);
    const PlotOptions options = parse_plot_options(argc, argv);
    if (options.help || options.version) {
        // The empty path sends the text to standard output, with the same check for write errors
        // as a picture.
        write_all("", options.help ? PLOT_USAGE : "aligncluster-plot " ALIGNCLUSTER_VERSION "\n");
        return 0;
    }
    // Both exceptions mean that the picture outgrew memory: bad_alloc when an allocation fails,
    // length_error when a string or vector is asked for more than its maximum size.
    try {
        draw(options);
    } catch (const std::bad_alloc&) {
        fatal("Error: not enough memory to draw the picture\n");
    } catch (const std::length_error&) {
        fatal("Error: not enough memory to draw the picture\n");
    }
    return 0;
}

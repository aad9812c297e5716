// Bounds on what one picture may take: a result document is not trusted, and a few
// kilobytes of it could otherwise ask for gigabytes of SVG or memory.
#pragma once

#include <cstddef>
#include <string>

// The tool writes at most 2 * 65535 - 1 sequences; more cannot come from it.
constexpr size_t MAX_PLOT_SEQUENCES = 131071;

// Heatmaps in one picture, when no --track chooses one: each is at least 60 pixels wide,
// and every one costs a pass over the leaves.
constexpr size_t MAX_DRAWN_TRACKS = 1024;

// Memory that the sequences, tracks and values read from a document may take.
constexpr size_t MAX_DOCUMENT_BYTES = size_t{512} << 20;

// Size of the SVG text of one picture (it is built in memory before it is written).
constexpr size_t MAX_SVG_BYTES = size_t{256} << 20;

// Ends with one "Error: ..." line that names the bound.
[[noreturn]] void picture_too_large(size_t max_bytes);

// Ends so when the SVG built so far is past `max_bytes`.
void check_svg_size(const std::string& svg, size_t max_bytes);

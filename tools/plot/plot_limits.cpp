/*
 * Ends the program when SVG text grows past its bound; text of exactly `max_bytes` still passes,
 * and 256 << 20 prints as 256 MiB.
 */
#include "plot_limits.h"

#include "core/fatal.h"

void picture_too_large(size_t max_bytes) {
    fatal("Error: the picture would take more than %zu MiB of SVG; draw fewer tracks (--track) or narrower "
          "heatmaps (--width)\n",
          max_bytes >> 20);
}

void check_svg_size(const std::string& svg, size_t max_bytes) {
    if (svg.size() > max_bytes) picture_too_large(max_bytes);
}

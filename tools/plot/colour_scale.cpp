/*
 * Maps numbers to hex colours along a fixed ramp. colour_step() places a value on a scale as a
 * step, and step_colour() looks that step up in a table built once from the ramp; ramp_colour()
 * skips the steps and interpolates directly.
 */
#include "colour_scale.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

struct Rgb {
    double r, g, b;
};

// Nine evenly spaced stops of the ramp.
constexpr std::array<Rgb, 9> RAMP = {{{68, 1, 84},
                                      {71, 44, 122},
                                      {59, 81, 139},
                                      {44, 113, 142},
                                      {33, 144, 141},
                                      {39, 173, 129},
                                      {92, 200, 99},
                                      {170, 220, 50},
                                      {253, 231, 37}}};

std::string hex_colour(const Rgb& c) {
    // Room for the sign, six digits and the closing zero, which holds as long as components stay
    // within 0 to 255.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(c.r)),
                  static_cast<int>(std::lround(c.g)), static_cast<int>(std::lround(c.b)));
    return text;
}

Rgb ramp_at(double fraction) {
    const double scaled = std::fmin(std::fmax(fraction, 0.0), 1.0) * (RAMP.size() - 1);
    // At fraction 1 the lower stop is held at 7 and t becomes 1, so the stop above still exists.
    // Fraction 0.3125 scales to 2.5, halfway between the third and fourth stops.
    const size_t below = std::min(static_cast<size_t>(scaled), RAMP.size() - 2);
    const double t = scaled - static_cast<double>(below);
    const Rgb& a = RAMP[below];
    const Rgb& b = RAMP[below + 1];
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::array<std::string, COLOUR_STEPS> make_step_colours() {
    std::array<std::string, COLOUR_STEPS> colours;
    for (int k = 0; k < COLOUR_STEPS; ++k) {
        colours[k] = hex_colour(ramp_at(static_cast<double>(k) / (COLOUR_STEPS - 1)));
    }
    return colours;
}

}  // namespace

int colour_step(const ColourScale& scale, double value) {
    // An empty or reversed scale, or one with a NaN bound, gives the middle step and avoids a
    // division by zero.
    if (!(scale.high > scale.low)) return COLOUR_STEPS / 2;
    const double fraction = (value - scale.low) / (scale.high - scale.low);
    const long step = std::lround(fraction * (COLOUR_STEPS - 1));
    return static_cast<int>(std::min<long>(std::max<long>(step, 0), COLOUR_STEPS - 1));
}

const std::string& step_colour(int step) {
    static const std::array<std::string, COLOUR_STEPS> colours = make_step_colours();
    // The index is not checked; colour_step() returns steps within the table.
    return colours[step];
}

std::string ramp_colour(double fraction) { return hex_colour(ramp_at(fraction)); }

// The colour scale of the heatmaps: a perceptually even dark-blue to yellow ramp,
// quantised to a fixed number of steps so that runs of equal colour can be drawn as one
// rectangle.
#pragma once

#include <string>

constexpr int COLOUR_STEPS = 64;
constexpr const char* NOT_A_NUMBER_COLOUR = "#c8c8c8";

struct ColourScale {
    double low = 0.0;   // value drawn in the first step
    double high = 1.0;  // value drawn in the last step
};

// The step (0 .. COLOUR_STEPS - 1) of a finite value; values outside low .. high take
// the nearest end. A scale with low == high draws everything in the middle step.
int colour_step(const ColourScale& scale, double value);

// "#rrggbb" of a step.
const std::string& step_colour(int step);

// "#rrggbb" at a fraction 0 .. 1 of the ramp (for the legend's gradient).
std::string ramp_colour(double fraction);

// Tick marks at round numbers for the axes: 1, 2 or 5 times a power of ten apart, every
// label of an axis written with the same number of decimals (or, at very small or large
// scales, in scientific notation with the same number of digits).
#pragma once

#include <string>
#include <vector>

struct AxisTicks {
    std::vector<double> values;  // ascending
    int decimals = 0;            // of every label
    // Labels of very small or very large ticks read as 2e-06 or 1.5e+09, with
    // `mantissa_digits` after the point: fixed decimals would run to a dozen digits.
    bool scientific = false;
    int mantissa_digits = 0;

    std::string label(size_t k) const;
};

// Ticks inside low .. high (either order), at most `max_ticks` of them and at least
// `least_step` apart. A range of one value gets one tick; a range that is not finite,
// none.
AxisTicks round_ticks(double low, double high, int max_ticks, double least_step = 0);

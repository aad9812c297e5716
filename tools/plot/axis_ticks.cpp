#include "axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "svg_text.h"

namespace {

// Decimals that show a multiple of `step` exactly (0.5 -> 1, 20 -> 0, 0.02 -> 2).
int decimals_of_step(double step) {
    const double digits = -std::floor(std::log10(step) + 1e-9);
    return static_cast<int>(std::clamp(digits, 0.0, 20.0));
}

// Below this step or from this magnitude on, labels are written in scientific notation.
constexpr double LEAST_FIXED_STEP = 1e-4;
constexpr double MOST_FIXED_MAGNITUDE = 1e7;

// Chooses scientific labels where fixed decimals would be long: enough mantissa digits
// to tell ticks `step` apart at the magnitude of the largest.
void choose_notation(AxisTicks& ticks, double step) {
    double largest = 0;
    for (const double v : ticks.values) largest = std::max(largest, std::fabs(v));
    if (!(step < LEAST_FIXED_STEP || largest >= MOST_FIXED_MAGNITUDE) || !(step > 0)) return;
    ticks.scientific = true;
    const double digits = std::floor(std::log10(std::max(largest, step)) + 1e-9) - std::floor(std::log10(step) + 1e-9);
    ticks.mantissa_digits = static_cast<int>(std::clamp(digits, 0.0, 15.0));
}

}  // namespace

std::string AxisTicks::label(size_t k) const {
    if (!scientific) return fixed_decimals(values[k], decimals);
    char text[48];
    // A tick at -0 reads as 0, as in fixed notation.
    std::snprintf(text, sizeof text, "%.*e", mantissa_digits, values[k] == 0 ? 0.0 : values[k]);
    return text;
}

AxisTicks round_ticks(double low, double high, int max_ticks, double least_step) {
    AxisTicks ticks;
    if (!std::isfinite(low) || !std::isfinite(high)) return ticks;
    if (high < low) std::swap(low, high);
    const double span = high - low;
    if (!(span > 0) || !std::isfinite(span)) {
        ticks.values.push_back(low);
        ticks.decimals = low == std::round(low) ? 0 : 3;
        return ticks;
    }
    // The smallest round step that keeps the ticks within their number.
    const double least = std::max(span / std::max(1, max_ticks), std::fabs(least_step));
    double step = 0;
    for (double power = std::pow(10.0, std::floor(std::log10(least))); step == 0 && std::isfinite(power); power *= 10) {
        for (const double m : {1.0, 2.0, 5.0}) {
            const double candidate = m * power;
            const double count = std::floor(high / candidate + 1e-9) - std::ceil(low / candidate - 1e-9) + 1;
            if (candidate >= std::fabs(least_step) && count <= std::max(1, max_ticks)) {
                step = candidate;
                break;
            }
        }
    }
    if (!(step > 0) || !std::isfinite(step)) return ticks;
    ticks.decimals = decimals_of_step(step);
    // Whole multiples of the step, so that labels are exact. Where none falls inside the
    // range, or the range lies too far from 0 for exact multiples, the ends stand alone.
    const double first = std::ceil(low / step - 1e-9);
    const double last = std::floor(high / step + 1e-9);
    if (first > last || std::fabs(first) > 1e15 || std::fabs(last) > 1e15) {
        ticks.values = {low, high};
        ticks.decimals = std::max(ticks.decimals, decimals_of_step(span / 10));
        choose_notation(ticks, span / 10);
        return ticks;
    }
    for (double k = first; k <= last; ++k) ticks.values.push_back(k * step);
    choose_notation(ticks, step);
    return ticks;
}

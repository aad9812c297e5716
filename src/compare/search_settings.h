// The settings a best shift search reads, passed whole from the run to every search.
#pragma once

#include <cstdint>

struct SearchSettings {
    float minCommon;        // least overlap of the first tracks, as a fraction of the shorter
    int32_t usemirroring;   // non-zero: also search against the mirrored copies
    int32_t normType;       // the divisor of styles 0 and 1
    int32_t scoreType;      // the score style, 0 ... 3
};

// The default of every setting: its value until the input document sets it, after
// reset_state, and as --help shows it.
#pragma once

#include <cstdint>

namespace defaults {

constexpr float minCommon = 0.2f;
constexpr float cuts = 0.06666f;
constexpr int32_t usemirroring = 0;
constexpr int32_t normType = 3;
constexpr int32_t scoreType = 1;
constexpr int32_t mergeStyle = 1;
constexpr int32_t weighting = 1;

}  // namespace defaults

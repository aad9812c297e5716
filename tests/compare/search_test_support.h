// What the search tests share: the chosen target restored when a test ends, and a
// random seed printed so that a failure can be replayed.
#pragma once

#include <cstdio>
#include <random>

#include "compare/shift_search.h"

struct TargetGuard {
    ShiftSearchTarget saved = shift_search_target();
    ~TargetGuard() { set_shift_search_target(saved); }
};

inline unsigned printed_seed() {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    return seed;
}

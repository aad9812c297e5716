// What the search tests share: the chosen target restored when a test ends, and a
// random seed printed so that a failure can be replayed.
#pragma once

#include <cstdio>
#include <random>

#include "compare/instruction_set.h"
#include "compare/shift_search.h"

struct TargetGuard {
    const InstructionSet* saved = &search_instruction_set();
    ~TargetGuard() { set_search_instruction_set(*saved); }
};

inline unsigned printed_seed() {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    return seed;
}

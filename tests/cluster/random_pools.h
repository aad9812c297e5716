// Pools of random sequences for whole runs of the clustering in the test process, as
// the reader would leave them.
#pragma once

#include <cstdint>

struct RunCase {
    const char* name;
    int n;
    int tracks;
    int min_length;
    int max_length;
    int32_t mirroring;
    int32_t style;
    bool integer_values;  // small integers: many equal scores
};

// Resets the state and fills the pools with c.n random sequences drawn from the seed.
void fill_pools(const RunCase& c, uint32_t seed);

// The two count keys of the top-level object, which size the record pools.
#pragma once

#include <cstdint>

// The key "sequencecount" with its low 32 bits: checks, then allocates the Sequence pool.
void read_sequencecount(int32_t count);
// The key "trackcount" with its low 32 bits: checks, then allocates the Track pool.
void read_trackcount(int32_t count);

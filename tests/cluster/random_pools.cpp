/*
 * Builds repeatable input for clustering runs: the case's settings enter the global state after a
 * reset, then one seeded generator draws each track's length, values and weights in turn, so
 * changing the order of draws changes the data that follows.
 */
#include "cluster/random_pools.h"

#include <cstdlib>
#include <random>

#include "core/notes.h"
#include "core/state.h"

void fill_pools(const RunCase& c, uint32_t seed) {
    reset_state();
    std::mt19937 random(seed);
    sequencecount = c.n;
    trackcount = c.tracks;
    usemirroring = c.mirroring;
    scoreType = c.style;
    notes_wanted = false;
    // Twice c.n leaves room for the clusters that merging adds behind the inputs, at most c.n - 1
    // of them.
    sequence_mem = static_cast<Sequence*>(std::calloc(2 * c.n, sizeof(Sequence)));
    track_mem = static_cast<Track*>(std::calloc(2 * c.n * c.tracks, sizeof(Track)));
    std::uniform_int_distribution<int> length(c.min_length, c.max_length);
    std::uniform_real_distribution<float> value(-2.0f, 6.0f);
    for (int s = 0; s < c.n; ++s) {
        Sequence& sequence = sequence_mem[init_sequence()];
        slt[slt_len++] = sequence.index;
        for (int t = 0; t < c.tracks; ++t) {
            Track& track = track_mem[init_track()];
            sequence.ntracks += 1;
            track.trk_len = static_cast<uint16_t>(length(random));
            track.weight_len = track.trk_len;
            for (int k = 0; k < track.trk_len; ++k) {
                const float v = value(random);
                // The cast truncates toward zero: -1.7 becomes -1, and 0.9 becomes 0.
                track.trk[k] = c.integer_values ? static_cast<float>(static_cast<int>(v)) : v;
                track.weight[k] = static_cast<float>(1 + random() % 3);
            }
        }
    }
}


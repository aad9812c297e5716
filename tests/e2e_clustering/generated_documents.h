// Deterministic documents of noisy, shifted and partly mirrored copies of a few shapes,
// for the runs that compare thread counts and the reference tool.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/end_to_end.h"

struct GeneratedKind {
    int n = 100;
    int tracks = 1;
    int min_length = 8;
    int max_length = 40;
    double rounding = 0.01;      // values rounded to multiples of this: coarse values tie
    bool random_weights = false; // weights 1 ... 3 instead of 1
    bool zero_weights = false;   // some sequences of weight 0: merges divide 0 by 0
    bool inactive_track = false; // the last track of every fifth sequence inactive
    std::string settings;        // top-level members, e.g. "\"usemirroring\":1,"
};

// A small generator of its own, so that the documents are the same on every platform.
struct SplitMix {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

inline double shape_value(int shape, int track, int x) {
    const double t = x + 7.0 * track;
    switch (shape) {
        case 0: return 1.0 + 6.0 * std::exp(-((t - 20) / 5.0) * ((t - 20) / 5.0));
        case 1: return 0.5 + (t < 40 ? t / 8.0 : 5.0 - (t - 40) * 1.5);
        default: return 4.0 + 3.0 * std::sin(t / 3.0);
    }
}

inline std::string generated_document(const GeneratedKind& kind, uint64_t seed) {
    SplitMix random{seed};
    std::vector<SequenceSpec> sequences;
    for (int s = 0; s < kind.n; ++s) {
        const int shape = random.below(3);
        const int length = kind.min_length + random.below(kind.max_length - kind.min_length + 1);
        const int start = random.below(12);
        const bool reversed = random.below(3) == 0;
        const bool weightless = kind.zero_weights && random.below(7) == 0;
        SequenceSpec sequence{"g" + std::to_string(s), {}};
        for (int t = 0; t < kind.tracks; ++t) {
            TrackSpec track;
            for (int i = 0; i < length; ++i) {
                const int x = reversed ? start + length - 1 - i : start + i;
                const double noisy = shape_value(shape, t, x) + (random.unit() - 0.5) * 0.6;
                track.values.push_back(std::round(noisy / kind.rounding) * kind.rounding);
                track.weights.push_back(weightless ? 0.0
                                        : kind.random_weights ? 1.0 + random.below(3)
                                                              : 1.0);
            }
            track.active = kind.inactive_track && t == kind.tracks - 1 && s % 5 == 0 ? 0 : 1;
            sequence.tracks.push_back(track);
        }
        sequences.push_back(sequence);
    }
    return make_document(sequences, kind.settings);
}

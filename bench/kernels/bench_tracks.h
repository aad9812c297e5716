// The tracks the kernel benchmarks search: a smooth profile with noise, plain noise, or
// a noisy period of 16 values. The second track of a pair is usually the same kind with
// another seed, shifted by a tenth of the length.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "compare/track_stats.h"
#include "core/records.h"

enum class BenchData { profile, noise, periodic };

inline const char* bench_data_name(BenchData d) {
    return d == BenchData::profile ? "profile" : d == BenchData::noise ? "noise" : "periodic";
}

inline Track bench_track(BenchData data, int length, int offset, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    Track t{};
    t.active = 1;
    t.trk_len = static_cast<uint16_t>(length);
    for (int k = 0; k < length; ++k) {
        const float x = static_cast<float>(k + offset) / static_cast<float>(length);
        switch (data) {
            case BenchData::profile:
                t.trk[k] = 3.0f * std::exp(-20.0f * (x - 0.5f) * (x - 0.5f)) + std::sin(9.0f * x) + noise(rng);
                break;
            case BenchData::noise:
                t.trk[k] = 10.0f * noise(rng);
                break;
            case BenchData::periodic:
                t.trk[k] = std::sin(static_cast<float>(k + offset) * 0.3927f) + noise(rng);
                break;
        }
    }
    refreshTrackStats(t);
    return t;
}

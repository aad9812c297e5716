// The merge step of the clustering run alone, n - 1 merges of one-track sequences of
// length 16 with mirroring on, into one tree: merge(), which walks both subtrees at every
// merge, against the merges that record their placement and the one resolve after the
// last. The track merges are the same in both, so the difference is the walks.
//
// Shapes: "chain" (one cluster takes a leaf at every merge, as the mirrored second
// sequence every other time: the walks' worst case, n^2 / 2 visits), "random" (random
// pairs of the trees so far, mirrored half the time) and "balanced" (trees of equal size
// paired level by level).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "compare/track_stats.h"
#include "core/state.h"
#include "merge/deferred_placement.h"
#include "merge/mirroring.h"
#include "merge/sequence_merge.h"

namespace {

enum class Shape { chain, random, balanced };

struct PlannedMerge {
    int32_t first;  // positions in the pool
    int32_t second;
    int shift;
    uint8_t mirrored;
};

// The merges of one tree over the leaves 0 ... n - 1; cluster j takes position n + j.
std::vector<PlannedMerge> plan_tree(Shape shape, int32_t n) {
    std::mt19937 random(7);
    std::vector<PlannedMerge> merges;
    std::vector<int32_t> tops(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) tops[static_cast<size_t>(k)] = k;
    for (int32_t made = n; tops.size() > 1; ++made) {
        const int shift = static_cast<int>(random() % 3) - 1;
        PlannedMerge m{};
        if (shape == Shape::chain) {
            const int32_t leaf = tops.back();
            tops.pop_back();
            const bool cluster_second = made % 2 == 1;
            m = {cluster_second ? leaf : tops[0], cluster_second ? tops[0] : leaf, shift, uint8_t{cluster_second}};
            tops[0] = made;
        } else if (shape == Shape::random) {
            const size_t i = random() % tops.size();
            size_t j = random() % (tops.size() - 1);
            if (j >= i) ++j;
            m = {tops[i], tops[j], shift, static_cast<uint8_t>(random() % 2)};
            tops[std::min(i, j)] = made;
            tops.erase(tops.begin() + static_cast<std::ptrdiff_t>(std::max(i, j)));
        } else {
            m = {tops[0], tops[1], shift, static_cast<uint8_t>(random() % 2)};
            tops.erase(tops.begin(), tops.begin() + 2);
            tops.push_back(made);
        }
        merges.push_back(m);
    }
    return merges;
}

// Pools of n leaves and room for their clusters, as the reader and the run leave them.
void make_pools(int32_t n) {
    reset_state();
    sequencecount = n;
    trackcount = 1;
    usemirroring = 1;
    sequence_mem = static_cast<Sequence*>(std::calloc(2 * static_cast<size_t>(n), sizeof(Sequence)));
    track_mem = static_cast<Track*>(std::calloc(2 * static_cast<size_t>(n), sizeof(Track)));
    mirror_track_mem = static_cast<Track*>(std::calloc(2 * static_cast<size_t>(n), sizeof(Track)));
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    for (int32_t k = 0; k < n; ++k) {
        init_sequence();
        sequence_mem[k].ntracks = 1;
        Track& t = track_mem[init_track()];
        t.trk_len = 16;
        for (int i = 0; i < 16; ++i) {
            t.trk[i] = noise(random);
            t.weight[i] = 1.0f;
        }
        refreshTrackStats(t);
        mirrorTrack(mirror_track_mem[k], t);
    }
}

// Takes the pools back to the leaves alone, with the leaves as the reader made them.
void forget_clusters(int32_t n) {
    sequence_mem_offset = n;
    track_mem_offset = n;
    for (int32_t k = 0; k < n; ++k) {
        sequence_mem[k].alignmentshift = 0;
        sequence_mem[k].mirrored = 0;
    }
}

void merges(benchmark::State& state, Shape shape, bool deferred) {
    const auto n = static_cast<int32_t>(state.range(0));
    const std::vector<PlannedMerge> plan = plan_tree(shape, n);
    make_pools(n);
    for (auto _ : state) {
        state.PauseTiming();
        forget_clusters(n);
        state.ResumeTiming();
        for (const PlannedMerge& m : plan) {
            Sequence& k = sequence_mem[init_sequence()];
            k.ntracks = 1;
            if (deferred) {
                merge_deferring_placement(k, sequence_mem[m.first], sequence_mem[m.second], m.shift, m.mirrored);
            } else {
                merge(k, sequence_mem[m.first], sequence_mem[m.second], m.shift, m.mirrored);
            }
            k.ss1 = m.first;
            k.ss2 = m.second;
        }
        if (deferred) resolve_deferred_placements();
        benchmark::DoNotOptimize(sequence_mem[0].alignmentshift);
    }
    state.counters["per_merge"] = benchmark::Counter(
        static_cast<double>(plan.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    reset_state();
}

void register_all() {
    const struct {
        const char* name;
        Shape shape;
        std::vector<int64_t> sizes;
    } shapes[] = {{"chain", Shape::chain, {1000, 16000}},
                  {"random", Shape::random, {16000, 65535}},
                  {"balanced", Shape::balanced, {16000, 65535}}};
    for (const auto& s : shapes) {
        for (const bool deferred : {false, true}) {
            const std::string name = std::string("merges/") + s.name + (deferred ? "/deferred" : "/walked");
            auto* b = benchmark::RegisterBenchmark(name.c_str(), merges, s.shape, deferred);
            for (const int64_t n : s.sizes) b->Arg(n);
            b->Unit(benchmark::kMillisecond)->Iterations(3);
        }
    }
}

const bool registered = (register_all(), true);

}  // namespace

BENCHMARK_MAIN();

// One best shift search per score style and track length, for the plain kernel and for
// every vectorised target this processor runs, on one thread, from the records
// ("bestScore/...") and, at the short lengths where the fixed costs of a call weigh
// most, from the dense views the run searches ("bestScore_views/..."). "terms" counts
// the position-shift pairs the style sums over (the overlap, or the union for style 1).
// "bestScores/..." searches one first track against a row of second tracks, as
// a row of the fill does, and counts its time per pair ("pairs" per iteration).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "compare/instruction_set.h"
#include "compare/shift_search.h"
#include "compare/similarity.h"

namespace {

struct Pair {
    Sequence sequences[2];
    Track tracks[2];
    double terms;
};

Pair make_pair(int length, int style) {
    Pair p{};
    for (int x = 0; x < 2; ++x) {
        p.sequences[x].ntracks = 1;
        p.sequences[x].index = x;
    }
    p.tracks[0] = bench_track(BenchData::profile, length, 0, 1);
    p.tracks[1] = bench_track(BenchData::profile, length, length / 10, 2);
    const float minCommon = 0.2f;
    const int L = static_cast<int>(std::ceil(minCommon * static_cast<float>(length)));
    for (int s = L - length; s <= length - L; ++s) {
        const int overlap = endIoverlap(s, p.tracks[0], p.tracks[1]) - startIoverlap(s);
        const int total = endItotal(s, p.tracks[0], p.tracks[1]) - startItotal(s);
        p.terms += style == 1 ? total : (overlap > 0 ? overlap : 0);
    }
    return p;
}

void search(benchmark::State& state, const InstructionSet* target, int style, int length) {
    const Pair p = make_pair(length, style);
    const SearchTracks records = SearchTracks::of_records(p.sequences, p.tracks, nullptr);
    const SearchSettings settings{0.2f, 0, 3, style};
    set_search_instruction_set(*target);
    ScoreEntry out{};
    for (auto _ : state) {
        out = bestScore(records, settings, 0, 1);
        benchmark::DoNotOptimize(out);
    }
    state.counters["terms"] = benchmark::Counter(p.terms, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["shift"] = out.shift;
}

// The same search through the views of the search data, as the fill and the merge loop
// run it.
void search_over(benchmark::State& state, const InstructionSet* target, int style, int length) {
    const Pair p = make_pair(length, style);
    const int32_t ntracks[2] = {1, 1};
    const SearchTrack views[2] = {search_track_of(p.tracks[0]), search_track_of(p.tracks[1])};
    const SearchTracks data{p.sequences, p.tracks, nullptr, ntracks, views, nullptr};
    const SearchSettings settings{0.2f, 0, 3, style};
    set_search_instruction_set(*target);
    ScoreEntry out{};
    for (auto _ : state) {
        out = bestScore(data, settings, 0, 1);
        benchmark::DoNotOptimize(out);
    }
    state.counters["terms"] = benchmark::Counter(p.terms, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["shift"] = out.shift;
}

// One first track against kRowPairs second tracks of the same kind and length, through
// the many-pair search; the time of an iteration is that of kRowPairs searches.
constexpr int kRowPairs = 64;

void search_row(benchmark::State& state, const InstructionSet* target, int style, int length) {
    const Pair p = make_pair(length, style);
    std::vector<Sequence> sequences(kRowPairs + 1);
    std::vector<Track> tracks(kRowPairs + 1);
    std::vector<SearchTrack> views(kRowPairs + 1);
    std::vector<int32_t> ntracks(kRowPairs + 1, 1);
    std::vector<SequencePair> pairs;
    for (int x = 0; x <= kRowPairs; ++x) {
        sequences[x].ntracks = 1;
        sequences[x].index = x;
        tracks[x] = x == 0 ? p.tracks[0] : bench_track(BenchData::profile, length, length / 10, 2 + x);
        views[x] = search_track_of(tracks[x]);
        if (x > 0) pairs.push_back({0, x});
    }
    const SearchTracks data{sequences.data(), tracks.data(), nullptr, ntracks.data(), views.data(), nullptr};
    const SearchSettings settings{0.2f, 0, 3, style};
    set_search_instruction_set(*target);
    std::vector<ScoreEntry> out(kRowPairs);
    for (auto _ : state) {
        bestScores(data, settings, pairs.data(), kRowPairs, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["terms"] =
        benchmark::Counter(p.terms * kRowPairs, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["shift"] = out[0].shift;
    state.counters["pairs"] = kRowPairs;
}

void register_targets(const char* kind, void (*run)(benchmark::State&, const InstructionSet*, int, int),
                      int style, int length) {
    for (const InstructionSet* target : runnable_instruction_sets()) {
        const std::string name = std::string(kind) + "/style:" + std::to_string(style) + "/len:" +
                                 std::to_string(length) + "/" + target->name;
        benchmark::RegisterBenchmark(name.c_str(), run, target, style, length);
    }
}

const int registered = [] {
    for (int style = 0; style <= 3; ++style) {
        for (int length : {16, 32, 64, 200, 512, 1024}) register_targets("bestScore", search, style, length);
        for (int length : {16, 64}) register_targets("bestScore_views", search_over, style, length);
        for (int length : {16, 32, 64}) register_targets("bestScores", search_row, style, length);
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();

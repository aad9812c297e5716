// One best shift search per score style and track length, for the plain kernel and for
// every vectorised target this processor runs, on one thread, from the records
// ("bestScore/...") and, at the short lengths where the fixed costs of a call weigh
// most, from the dense views the run searches ("bestScore_views/..."). "terms" counts
// the position-shift pairs the style sums over (the overlap, or the union for style 1).
// "bestScores/..." searches one first track against a row of second tracks, as
// a row of the fill does, and counts its time per pair ("pairs" per iteration);
// "bestScores_mirroring/..." does the same with mirroring, measured against the plain
// search of one such pair, "bestScore_mirroring/...".
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "compare/instruction_set.h"
#include "compare/shift_search.h"
#include "compare/similarity.h"
#include "merge/mirroring.h"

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

// Times the search of sequences 0 and 1 of the data, one pair per iteration.
void time_one_pair(benchmark::State& state, const InstructionSet* target, const SearchTracks& data,
                   const SearchSettings& settings, double terms) {
    set_search_instruction_set(*target);
    ScoreEntry out{};
    for (auto _ : state) {
        out = bestScore(data, settings, 0, 1);
        benchmark::DoNotOptimize(out);
    }
    state.counters["terms"] = benchmark::Counter(terms, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["shift"] = out.shift;
}

void search(benchmark::State& state, const InstructionSet* target, int style, int length) {
    const Pair p = make_pair(length, style);
    const SearchTracks records = SearchTracks::of_records(p.sequences, p.tracks, nullptr);
    time_one_pair(state, target, records, {0.2f, 0, 3, style}, p.terms);
}

// The same search through the views of the search data, as the fill and the merge loop
// run it.
void search_over(benchmark::State& state, const InstructionSet* target, int style, int length) {
    const Pair p = make_pair(length, style);
    const int32_t ntracks[2] = {1, 1};
    const SearchTrack views[2] = {search_track_of(p.tracks[0]), search_track_of(p.tracks[1])};
    const SearchTracks data{p.sequences, p.tracks, nullptr, ntracks, views, nullptr};
    time_one_pair(state, target, data, {0.2f, 0, 3, style}, p.terms);
}

// One first track against kRowPairs second tracks of the same kind and length, through
// the many-pair search; the time of an iteration is that of kRowPairs searches. With
// mirroring the second tracks' mirrored copies are searched too, as the run does.
constexpr int kRowPairs = 64;

struct Row {
    std::vector<Sequence> sequences;
    std::vector<Track> tracks, mirrored;
    std::vector<SearchTrack> views, mirrored_views;
    std::vector<int32_t> ntracks;
    std::vector<SequencePair> pairs;
    double terms = 0;

    Row(int style, int length) : sequences(kRowPairs + 1), tracks(kRowPairs + 1), mirrored(kRowPairs + 1),
                                 ntracks(kRowPairs + 1, 1) {
        const Pair p = make_pair(length, style);
        terms = p.terms;
        for (int x = 0; x <= kRowPairs; ++x) {
            sequences[x].ntracks = 1;
            sequences[x].index = x;
            tracks[x] = x == 0 ? p.tracks[0] : bench_track(BenchData::profile, length, length / 10, 2 + x);
            mirrorTrack(mirrored[x], tracks[x]);
            views.push_back(search_track_of(tracks[x]));
            mirrored_views.push_back(search_track_of(mirrored[x]));
            if (x > 0) pairs.push_back({0, x});
        }
    }
    SearchTracks data(int mirroring) const {
        return {sequences.data(), tracks.data(), mirrored.data(), ntracks.data(), views.data(),
                mirroring ? mirrored_views.data() : nullptr};
    }
};

void search_row(benchmark::State& state, const InstructionSet* target, int style, int length, int mirroring) {
    const Row row(style, length);
    const SearchTracks data = row.data(mirroring);
    const SearchSettings settings{0.2f, mirroring, 3, style};
    set_search_instruction_set(*target);
    std::vector<ScoreEntry> out(kRowPairs);
    for (auto _ : state) {
        bestScores(data, settings, row.pairs.data(), kRowPairs, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["terms"] = benchmark::Counter(row.terms * kRowPairs * (mirroring ? 2 : 1),
                                                 benchmark::Counter::kIsIterationInvariantRate);
    state.counters["shift"] = out[0].shift;
    state.counters["pairs"] = kRowPairs;
}

// The plain search of one pair of that row with mirroring, which the lanes with
// mirroring are measured against.
void search_mirrored(benchmark::State& state, const InstructionSet* target, int style, int length, int) {
    const Row row(style, length);
    const SearchTracks records = SearchTracks::of_records(row.sequences.data(), row.tracks.data(),
                                                          row.mirrored.data());
    time_one_pair(state, target, records, {0.2f, 1, 3, style}, 2 * row.terms);
}

template <typename... Extra>
void register_targets(const char* kind, void (*run)(benchmark::State&, const InstructionSet*, int, int, Extra...),
                      int style, int length, Extra... extra) {
    for (const InstructionSet* target : runnable_instruction_sets()) {
        const std::string name = std::string(kind) + "/style:" + std::to_string(style) + "/len:" +
                                 std::to_string(length) + "/" + target->name;
        benchmark::RegisterBenchmark(name.c_str(), run, target, style, length, extra...);
    }
}

const int registered = [] {
    for (int style = 0; style <= 3; ++style) {
        for (int length : {16, 32, 64, 200, 512, 1024}) register_targets("bestScore", search, style, length);
        for (int length : {16, 64}) register_targets("bestScore_views", search_over, style, length);
        for (int length : {16, 32, 64}) {
            register_targets("bestScores", search_row, style, length, 0);
            register_targets("bestScores_mirroring", search_row, style, length, 1);
            register_targets("bestScore_mirroring", search_mirrored, style, length, 1);
        }
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();

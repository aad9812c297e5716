// The best shift search through the FFT candidate filter against the scan of every
// shift (the plain kernel and the widest vectorised one), one search per score style,
// track length and kind of data, on one thread, and bestScore, which picks one of the
// two by the lengths, from the records and from the views. "candidates" is the average
// number of shifts the filter leaves to score exactly, "searched" the share of searches
// it did not decline (a declined search scans every shift after the filter's work).
// "filter/steps/..." times the filter's own passes alone, per instruction set: one
// pair's intervals at every shift (closed at once) and the candidates' search;
// "filter/prepare/..." the preparation of one track's values.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_tracks.h"
#include "compare/fft_correlation.h"
#include "compare/instruction_set.h"
#include "compare/kept_spectrum.h"
#include "compare/prepared_track.h"
#include "compare/score_intervals.h"
#include "compare/shift_kernel.h"
#include "compare/shift_search.h"
#include "compare/search_strategy.h"
#include "compare/shift_search_reference.h"

namespace {

// Two sequences of one track, with the views the run would search (their values the
// records' own: one pair searched again and again stays in the cache either way).
struct Pair {
    Sequence sequences[2];
    Track tracks[2];
    int32_t ntracks[2] = {1, 1};
    SearchTrack views[2];
};

void make_pair(Pair& p, BenchData data, int length) {
    for (int x = 0; x < 2; ++x) {
        p.sequences[x].ntracks = 1;
        p.sequences[x].index = x;
    }
    p.tracks[0] = bench_track(data, length, 0, 1);
    p.tracks[1] = bench_track(data, length, length / 10, 2);
    for (int x = 0; x < 2; ++x) p.views[x] = search_track_of(p.tracks[x]);
}

// The scan of every shift of the pair (0, 1) from the records.
void scan_records(const SearchTracks& records, const SearchContext& context, ScoreEntry* out) {
    PairSearch search = pair_search(records, context.settings.minCommon, 0, 1, out);
    search_scan(&search, 1, context);
}

// filter_kept: the filter from the views with the tracks' spectra kept, as the run's
// store keeps them (the second track is prepared anew for every search there, as in
// the run; the filter from the records finds both prepared tracks in its cache);
// dispatch: bestScore from the records, which chooses; dispatch_views: bestScore from
// the views, as the run calls it; all with the widest instruction set.
enum class Way { plain, scan, filter, filter_kept, dispatch, dispatch_views };

// `set`: the instruction set measured (the widest the processor runs unless a crossover
// benchmark forces another).
void search(benchmark::State& state, Way way, BenchData data, int style, int length, const InstructionSet* set) {
    Pair p{};
    make_pair(p, data, length);
    const SearchTracks views{p.sequences, p.tracks, nullptr, p.ntracks, p.views, nullptr};
    // The spectra the run's store keeps for the two tracks, at the size of their length.
    std::vector<float> bins[2];
    KeptSpectrum kept[2];
    for (int x = 0; x < 2; ++x) {
        const int size = kept_spectrum_size(length, 0.2f);
        bins[x].resize(kept_spectrum_floats(size));
        kept[x] = make_kept_spectrum(*set->filter, p.views[x], style, size, bins[x].data());
    }
    const KeptSpectra spectra{style, kept};
    SearchTracks kept_views = views;
    kept_views.spectra = &spectra;
    // Every way sets the instruction set it measures: the searches that choose read the
    // one in force, which an earlier benchmark may have left at another.
    const InstructionSet& widest = *set;
    set_search_instruction_set(way == Way::plain ? plain_instruction_set() : widest);
    const SearchTracks records = SearchTracks::of_records(p.sequences, p.tracks, nullptr);
    const SearchSettings settings{0.2f, 0, 3, style};
    const SearchContext context{records, settings, widest};
    ScoreEntry out{};
    double candidates = 0, searched = 0, searches = 0;
    for (auto _ : state) {
        switch (way) {
            case Way::plain:
                bestScore_reference(p.sequences, p.tracks, nullptr, &out, 0, 1, 0.2f, 0, 3, style);
                break;
            case Way::scan:
                scan_records(records, context, &out);
                break;
            case Way::dispatch:
                out = bestScore(records, settings, 0, 1);
                break;
            case Way::dispatch_views:
                out = bestScore(views, settings, 0, 1);
                break;
            case Way::filter:
            case Way::filter_kept: {
                const bool kept_way = way == Way::filter_kept;
                const SearchContext filter_context{kept_way ? kept_views : records, settings, widest};
                const FilterOutcome o =
                    filter_search(pair_search(filter_context.data, 0.2f, 0, 1, &out), filter_context);
                if (!o.searched) scan_records(records, context, &out);
                candidates += o.candidates;
                searched += o.searched;
                searches += 1;
                break;
            }
        }
        benchmark::DoNotOptimize(out);
    }
    if (way == Way::filter || way == Way::filter_kept) {
        state.counters["candidates"] = candidates / searches;
        state.counters["searched"] = searched / searches;
    }
    state.counters["shift"] = out.shift;
}

// What bounds the filter: one forward transform and one correlation (the product of
// two spectra and the inverse transform) at a size: the powers of two and the three
// times powers of two, from which the correlation sizes are chosen.
void transforms(benchmark::State& state, int size) {
    std::vector<double> values(size / 2, 0.5);
    Spectrum x = make_spectrum(), y = make_spectrum();
    double* c = make_correlation_buffer();
    spectrum_of(values.data(), size / 2, size, y);
    for (auto _ : state) {
        spectrum_of(values.data(), size / 2, size, x);
        correlate_spectra(*search_instruction_set().filter, x, y, c);
        benchmark::DoNotOptimize(c[0]);
    }
    free_spectrum(x);
    free_spectrum(y);
    free_correlation_buffer(c);
}

// The passes over the shifts of one pair of profiles, every shift searched, with the
// correlation computed once: what a search adds to the transforms and the exact scores.
void filter_passes(benchmark::State& state, const InstructionSet* set, int style, int length) {
    const FilterSteps& steps = *set->filter;
    auto x = std::make_unique<PreparedTrack>(), y = std::make_unique<PreparedTrack>();
    const Track a = bench_track(BenchData::profile, length, 0, 1);
    const Track b = bench_track(BenchData::profile, length, length / 10, 2);
    const float identity[2] = {1.0f, 1.0f};
    steps.prepare_values(a.trk, length, 0, identity, *x);
    steps.prepare_values(b.trk, length, 0, identity, *y);
    x->len = y->len = length;
    const int first = -length + 1, count = 2 * length - 1;
    const int size = correlation_size(length, length, first, first + count - 1);
    spectrum_of(x->values, length, size, x->spectrum);
    spectrum_of(y->values, length, size, y->spectrum);
    double* c = make_correlation_buffer();
    correlate_spectra(steps, x->spectrum, y->spectrum, c);
    std::vector<double> approx(count), error(count), magnitude(count);
    std::vector<int> candidate(count);
    int candidates = 0;
    for (auto _ : state) {
        IntervalSums sums{approx.data(), error.data(), magnitude.data()};
        sums.pairs = 1;
        steps.add_pair(*x, *y, c, size, FFT_CORRELATION_ERROR * x->norm * y->norm, first, count, style, 2.0f, sums);
        const double M = steps.greatest_lower_end(sums, count, -__builtin_inf());
        candidates = steps.shifts_reaching(sums, count, M, candidate.data());
        benchmark::DoNotOptimize(candidate.data());
    }
    state.counters["candidates"] = candidates;
    free_correlation_buffer(c);
}

// The preparation of one track's values under a pair's divisor (style 1): what a search
// pays for each track it does not find prepared.
void filter_preparation(benchmark::State& state, const InstructionSet* set, int length) {
    auto p = std::make_unique<PreparedTrack>();
    const Track t = bench_track(BenchData::profile, length, 0, 1);
    const float parameters[2] = {3.0f, 1.0f};
    for (auto _ : state) {
        set->filter->prepare_values(t.trk, length, 1, parameters, *p);
        benchmark::DoNotOptimize(p->norm);
    }
}

const int registered = [] {
    for (const InstructionSet* set : runnable_instruction_sets()) {
        if (is_plain(*set)) continue;
        for (int length : {200, 1024}) {
            const std::string name = "filter/prepare/len:" + std::to_string(length) + "/" + set->name;
            benchmark::RegisterBenchmark(name.c_str(), filter_preparation, set, length);
        }
        for (int style = 0; style <= 3; ++style) {
            for (int length : {16, 200, 1024}) {
                const std::string name = std::string("filter/steps/style:") + std::to_string(style) +
                                         "/len:" + std::to_string(length) + "/" + set->name;
                benchmark::RegisterBenchmark(name.c_str(), filter_passes, set, style, length);
            }
        }
    }
    for (int size : {16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048}) {
        benchmark::RegisterBenchmark(("filter/fft/size:" + std::to_string(size)).c_str(), transforms, size);
    }
    const char* way_names[] = {"plain", "scan", "filter", "filter_kept", "dispatch", "dispatch_views"};
    for (int style = 0; style <= 3; ++style) {
        for (int length : {64, 128, 200, 512, 1024}) {
            for (BenchData data : {BenchData::profile, BenchData::noise, BenchData::periodic}) {
                for (Way way :
                     {Way::plain, Way::scan, Way::filter, Way::filter_kept, Way::dispatch, Way::dispatch_views}) {
                    if (way == Way::plain && data != BenchData::profile) continue;
                    const std::string name = std::string("filter/style:") + std::to_string(style) +
                                             "/len:" + std::to_string(length) + "/" + bench_data_name(data) + "/" +
                                             way_names[static_cast<int>(way)];
                    benchmark::RegisterBenchmark(name.c_str(), search, way, data, style, length,
                                                 runnable_instruction_sets().back());
                }
            }
        }
    }
    // Where the filter starts to beat the scan, per instruction set: the lengths about
    // the thresholds of each set's record, both ways with the same set forced.
    for (const InstructionSet* set : runnable_instruction_sets()) {
        if (is_plain(*set)) continue;
        for (int style = 0; style <= 3; ++style) {
            for (int length : {32, 48, 64, 96, 112, 128, 160, 200, 256, 320, 384, 512}) {
                for (Way way : {Way::scan, Way::filter_kept}) {
                    const std::string name = std::string("filter/crossover/") + set->name +
                                             "/style:" + std::to_string(style) + "/len:" + std::to_string(length) +
                                             "/" + way_names[static_cast<int>(way)];
                    benchmark::RegisterBenchmark(name.c_str(), search, way, BenchData::profile, style, length, set);
                }
            }
        }
    }
    return 0;
}();

}  // namespace

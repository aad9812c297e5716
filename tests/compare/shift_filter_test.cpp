// The candidate filter of the best shift search: its intervals hold the plain scores,
// the FFT's error stays far inside the bound the intervals assume, and the filtered
// search finds the plain search's result, bit for bit, where filters break; each with
// the filter steps of every instruction set this processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "compare/fft_correlation.h"
#include "compare/instruction_set.h"
#include "compare/prepared_track.h"
#include "compare/score_intervals.h"
#include "compare/shift_kernel.h"
#include "compare/shift_search.h"
#include "compare/search_strategy.h"
#include "compare/shift_search_reference.h"
#include "compare/similarity.h"
#include "interval_sums_per_shift.h"
#include "search_test_support.h"
#include "track_fixtures.h"
#include "wide_kernel_emulation.h"

namespace {

// Value kinds where a filter's bounds are tight or easy to get wrong.
enum Kind {
    profile,         // a smooth bump with noise: one clear best shift
    periodic,        // period 8: many shifts nearly tie
    constant,        // every shift of an overlap length ties
    nearly_constant, // ties broken in the last bits
    small_integers,  // exact ties everywhere
    wide_range,      // values near 1e30 and near 1e-30 in one track
    cancelling,      // +-v pairs: products and sums cancel (styles 0 and 3)
    subnormal,       // products underflow
    not_finite,      // a NaN or an infinity: the filter must decline
    kinds
};
const char* const kind_names[] = {"profile",  "periodic",   "constant",   "nearly constant", "small integers",
                                  "wide range", "cancelling", "subnormal", "not finite"};

std::vector<float> values_of(Kind kind, int length, std::mt19937& rng) {
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::uniform_int_distribution<int> small(-2, 2), coin(0, 1);
    std::vector<float> v(length);
    for (int k = 0; k < length; ++k) {
        const float x = static_cast<float>(k) / static_cast<float>(length);
        switch (kind) {
            case profile: v[k] = 3.0f * std::exp(-20.0f * (x - 0.5f) * (x - 0.5f)) + 0.1f * noise(rng); break;
            case periodic: v[k] = static_cast<float>((k % 8) - 4); break;
            case constant: v[k] = 2.5f; break;
            case nearly_constant: v[k] = 1.0f + 1e-7f * static_cast<float>(small(rng)); break;
            case small_integers: v[k] = static_cast<float>(small(rng)); break;
            case wide_range: v[k] = coin(rng) ? 1e30f * (1.0f + 0.1f * noise(rng)) : 1e-30f * noise(rng); break;
            case cancelling: v[k] = (k % 2 ? -1.0f : 1.0f) * (1e6f + static_cast<float>(small(rng))); break;
            case subnormal: v[k] = 1e-40f * static_cast<float>(small(rng)); break;
            default: v[k] = k == length / 2 ? (coin(rng) ? std::numeric_limits<float>::quiet_NaN()
                                                         : std::numeric_limits<float>::infinity())
                                            : noise(rng);
        }
    }
    return v;
}

// A track that equals another shifted by `by` (values shifted out are dropped, zeros in).
std::vector<float> shifted(const std::vector<float>& v, int by) {
    std::vector<float> w(v.size(), 0.0f);
    for (int k = 0; k < static_cast<int>(v.size()); ++k) {
        const int from = k + by;
        if (from >= 0 && from < static_cast<int>(v.size())) w[k] = v[from];
    }
    return w;
}

// The sets with kernels this processor runs, the widest last: each brings its own
// filter steps (or shares another's).
std::vector<const InstructionSet*> kernel_sets() {
    std::vector<const InstructionSet*> sets;
    for (const InstructionSet* set : runnable_instruction_sets()) {
        if (!is_plain(*set)) sets.push_back(set);
    }
    return sets;
}

// The distinct filter steps among them, and the widest set's built with generic vectors
// (run wherever AVX-512 is missing too).
std::vector<const FilterSteps*> filter_builds() {
    std::vector<const FilterSteps*> builds;
    for (const InstructionSet* set : kernel_sets()) {
        if (std::find(builds.begin(), builds.end(), set->filter) == builds.end()) builds.push_back(set->filter);
    }
    builds.push_back(&filter_steps_wide_emulated());
    return builds;
}

bool same_doubles(const std::vector<double>& x, const std::vector<double>& y) {
    return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(double) * x.size()) == 0;
}

struct Intervals {
    std::vector<double> approx, error, magnitude;
    explicit Intervals(int count) : approx(count), error(count), magnitude(count) {}
    IntervalSums sums() { return {approx.data(), error.data(), magnitude.data()}; }
};

// Kept spectra of tracks at one size, the largest any of them keeps at: every pair of
// them can then use them (at sizes above the least, too).
struct KeptAtOneSize {
    std::vector<std::vector<float>> bins;
    std::vector<KeptSpectrum> of;
    KeptSpectra spectra;

    KeptAtOneSize(const FilterSteps& steps, const std::vector<SearchTrack>& direct,
                  const std::vector<SearchTrack>& mirrored, int style) {
        int size = 0;
        for (const SearchTrack& t : direct) size = std::max(size, t.length > 0 ? kept_spectrum_size(t.length, 0.0f) : 0);
        for (size_t k = 0; k < direct.size(); ++k) {
            KeptSpectrum& kept = of.emplace_back();
            if (direct[k].length == 0) continue;
            std::vector<float>& room = bins.emplace_back(kept_spectrum_floats(size));
            kept = make_kept_spectrum(steps, direct[k], style, size, room.data());
            kept.mirror_reverses = k < mirrored.size() && is_mirror_of(mirrored[k], direct[k]);
        }
        spectra = {style, of.data()};
    }
};

// With the tracks' spectra kept or without, on the direct side and the mirrored one.
TEST(ScoreIntervals, HoldEveryPlainScoreOfOneOrSeveralTracks) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(1, 1024), short_length(1, 40), percent(0, 99);
    int bounded = 0, rounds = 0;
    for (int kind = 0; kind < kinds; ++kind) {
        for (int round = 0; round < 6; ++round, ++rounds) {
            // Up to three pairs, summed as calcSeqScore sums them.
            const int pairs = 1 + round % 3;
            std::vector<Track> as, bs;
            for (int t = 0; t < pairs; ++t) {
                const int lenA = percent(rng) < 30 ? short_length(rng) : length(rng);
                const int lenB = t > 0 && percent(rng) < 20 ? 0 : percent(rng) < 30 ? short_length(rng) : length(rng);
                const std::vector<float> a = values_of(static_cast<Kind>(kind), lenA, rng);
                as.push_back(track_of(a));
                bs.push_back(track_of(round == 4 ? shifted(a, 7) : values_of(static_cast<Kind>(kind), lenB, rng)));
                if (round == 5) as.back().deviation = 0.0f;  // below the floor of style 3
            }
            std::vector<Track> ms;
            for (const Track& b : bs) ms.push_back(mirrored_copy(b));
            // Every shift, or those a least overlap admits (the transforms then wrap
            // outside them).
            const ShiftRange admitted = admissible_shifts(as[0].trk_len, bs[0].trk_len, 0.3f);
            const int first = round % 2 ? admitted.first : -std::min<int>(as[0].trk_len, FARTHEST_DISTINCT_SHIFT);
            const int last = round % 2 ? admitted.last : std::min<int>(bs[0].trk_len, FARTHEST_DISTINCT_SHIFT);
            const int count = last - first + 1;
            for (int style = 0; style <= 3; ++style) {
                for (int norm = 0; norm <= 3; ++norm) {
                    // Every build's steps form the same sums, bit for bit; the first's are
                    // checked against the plain scores.
                    for (bool keep : {false, true}) {
                        // The direct side and the mirrored one (bs's mirrored copies).
                        std::vector<Intervals> built, built_mirrored;
                        std::vector<bool> ok;
                        for (const FilterSteps* steps : filter_builds()) {
                            IntervalSums sums = built.emplace_back(count).sums();
                            IntervalSums mirrored_sums = built_mirrored.emplace_back(count).sums();
                            bool all = true;
                            for (int t = 0; t < pairs && all; ++t) {
                                const SearchTrack a = search_track_of(as[t]), b = search_track_of(bs[t]);
                                const SearchTrack m = search_track_of(ms[t]);
                                const KeptAtOneSize kept(*steps, {a, b}, {a, m}, style);
                                const KeptSpectrum* kept_a = keep ? &kept.of[0] : nullptr;
                                const KeptSpectrum* kept_b = keep ? &kept.of[1] : nullptr;
                                all = add_track_intervals(*steps, a, &b, &sums, &m, &mirrored_sums, first, count, norm,
                                                          style, kept_a, kept_b);
                            }
                            ok.push_back(all);
                        }
                        for (size_t i = 1; i < built.size(); ++i) {
                            ASSERT_EQ(ok[i], ok[0]) << "build " << i << " seed " << seed;
                            if (!ok[0]) continue;
                            for (const auto* side : {&built, &built_mirrored}) {
                                const Intervals& x = (*side)[i];
                                const Intervals& y = (*side)[0];
                                ASSERT_TRUE(same_doubles(x.approx, y.approx) && same_doubles(x.error, y.error) &&
                                            same_doubles(x.magnitude, y.magnitude))
                                    << "build " << i << " seed " << seed << " " << kind_names[kind] << " round "
                                    << round << " style " << style << " norm " << norm;
                            }
                        }
                        if (!ok[0]) continue;
                        ++bounded;
                        for (const bool mirrored : {false, true}) {
                            IntervalSums sums = (mirrored ? built_mirrored : built)[0].sums();
                            sums.added = pairs;
                            const std::vector<Track>& others = mirrored ? ms : bs;
                            std::vector<double> lo(count), hi(count);
                            sequence_intervals(sums, count, lo.data(), hi.data());
                            for (int k = 0; k < count; ++k) {
                                float score = 0.0f;
                                for (int t = 0; t < pairs; ++t) {
                                    score += calcTrkScore(as[t], others[t], first + k, norm, style);
                                }
                                ASSERT_TRUE(lo[k] <= score && score <= hi[k])
                                    << "seed " << seed << " " << kind_names[kind] << " round " << round << " style "
                                    << style << " norm " << norm << (keep ? " kept" : "")
                                    << (mirrored ? " mirrored" : "") << " shift " << first + k << ": " << score
                                    << " not in [" << lo[k] << ", " << hi[k] << "]";
                            }
                        }
                    }
                }
            }
        }
    }
    // Everything but the kind that is not finite is bounded (the wide range only in the
    // styles that scale it).
    EXPECT_GT(bounded, rounds * 32 / 2) << "seed " << seed;
}

// For styles 0 and 3 a kept spectrum carries its track's totals (largest value, sum of
// squares), which stand in for those every search formed of its second track: the
// direct side's sums must be the very bits of the search's own totals, and the mirrored
// side (its direct track's totals, the same squares added in another order) the same
// approximations within a hair of the same error bounds. Totals that were too small
// would narrow the bounds without any plain score falling outside them here.
bool within_a_hair(const std::vector<double>& x, const std::vector<double>& y) {
    for (size_t k = 0; k < x.size(); ++k) {
        if (!(std::fabs(x[k] - y[k]) <= 0x1p-30 * std::fabs(y[k]))) return false;
    }
    return x.size() == y.size();
}

TEST(ScoreIntervals, KeptTotalsBoundAsTheSearchesOwnTotals) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    const int lengths[] = {1, 7, 8, 9, 63, 200, 1024};
    std::uniform_int_distribution<int> pick(0, 6);
    int compared = 0;
    for (int kind = 0; kind < not_finite; ++kind) {
        for (int round = 0; round < 3; ++round) {
            const int lenA = lengths[pick(rng)], lenB = lengths[pick(rng)];
            const Track ta = track_of(values_of(static_cast<Kind>(kind), lenA, rng));
            const Track tb = track_of(values_of(static_cast<Kind>(kind), lenB, rng));
            const Track tm = mirrored_copy(tb);
            const SearchTrack a = search_track_of(ta), b = search_track_of(tb), m = search_track_of(tm);
            const ShiftRange range = admissible_shifts(lenA, lenB, 0.0f);
            const int count = range.last - range.first + 1;
            for (const int style : {0, 3}) {
                for (const FilterSteps* steps : filter_builds()) {
                    const KeptAtOneSize kept(*steps, {a, b}, {a, m}, style);
                    ASSERT_TRUE(kept.of[1].has_totals) << "style " << style;
                    KeptSpectrum formed_by_search = kept.of[1];
                    formed_by_search.has_totals = false;
                    for (const int norm : {0, 2}) {
                        Intervals direct(count), mirrored(count), direct_formed(count), mirrored_formed(count);
                        IntervalSums d = direct.sums(), dm = mirrored.sums();
                        IntervalSums f = direct_formed.sums(), fm = mirrored_formed.sums();
                        const bool ok = add_track_intervals(*steps, a, &b, &d, &m, &dm, range.first, count, norm, style,
                                                            &kept.of[0], &kept.of[1]);
                        const bool ok_formed = add_track_intervals(*steps, a, &b, &f, &m, &fm, range.first, count,
                                                                   norm, style, &kept.of[0], &formed_by_search);
                        const std::string where = std::string(kind_names[kind]) + " " + std::to_string(lenA) + " x " +
                                                  std::to_string(lenB) + " style " + std::to_string(style) +
                                                  " norm " + std::to_string(norm) + " seed " + std::to_string(seed);
                        ASSERT_EQ(ok, ok_formed) << where;
                        if (!ok) continue;
                        ++compared;
                        EXPECT_TRUE(same_doubles(direct.approx, direct_formed.approx) &&
                                    same_doubles(direct.error, direct_formed.error) &&
                                    same_doubles(direct.magnitude, direct_formed.magnitude))
                            << where;
                        EXPECT_TRUE(same_doubles(mirrored.approx, mirrored_formed.approx) &&
                                    within_a_hair(mirrored.error, mirrored_formed.error) &&
                                    within_a_hair(mirrored.magnitude, mirrored_formed.magnitude))
                            << where << " (mirrored)";
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
}

// Every build forms a pair's sums over blocks of shifts, stretch by stretch of the
// overlap; the sums must be those formed one shift at a time, bit for bit: at lengths
// around the block widths and the stretches' ends (lenA = lenB, a knee at 0), over
// ranges that begin and end anywhere (apart shifts included), for the first pair of a
// side and for a later one, on tracks without energy, with subnormal and tying values.
TEST(ScoreIntervals, EveryBuildFormsTheSumsOfOneShiftAtATime) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> uniform(-3.0, 3.0);
    std::uniform_int_distribution<int> any_length(1, 1024), shift_offset(-40, 40), percent(0, 99);
    const std::vector<int> lengths = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 200, 1023, 1024};
    const float divisors[] = {1.0f, 3.0f, 0.1f, 2e-30f};
    auto x = std::make_unique<PreparedTrack>(), y = std::make_unique<PreparedTrack>();
    std::vector<double> c(LARGEST_CORRELATION_SIZE);
    const int most = 2 * FARTHEST_DISTINCT_SHIFT + 1;
    for (int round = 0; round < 400; ++round) {
        const int lenA = round < 225 ? lengths[round % 15] : any_length(rng);
        const int lenB = round < 225 ? lengths[round / 15] : percent(rng) < 30 ? lenA : any_length(rng);
        const Kind kind = static_cast<Kind>(round % not_finite);
        std::vector<float> a = values_of(kind, lenA, rng), b = values_of(kind, lenB, rng);
        if (round % 7 == 3) std::fill(a.begin(), a.end(), 0.0f);  // no energy
        const FilterSteps& first_build = *filter_builds()[0];
        const float identity[2] = {1.0f, 1.0f};
        first_build.prepare_values(a.data(), lenA, 0, identity, *x);
        first_build.prepare_values(b.data(), lenB, 0, identity, *y);
        x->len = lenA;
        y->len = lenB;
        // Any correlation values: the bounds only carry them through, ties included.
        for (double& v : c) v = percent(rng) < 20 ? 1.0 : uniform(rng);
        const int first = std::max(-FARTHEST_DISTINCT_SHIFT, -lenA - 1 + (round % 3 == 0 ? 0 : shift_offset(rng)));
        const int last = std::min(FARTHEST_DISTINCT_SHIFT, lenB + 1 + (round % 3 == 1 ? 0 : shift_offset(rng)));
        if (first > last) continue;
        const int count = last - first + 1;
        const int style = round % 4;
        const float D = divisors[(round / 4) % 4];
        const bool first_pair = round % 5 != 0;
        Intervals before(most);
        for (int k = 0; k < most; ++k) {
            before.approx[k] = uniform(rng);
            before.error[k] = std::fabs(uniform(rng));
            before.magnitude[k] = std::fabs(before.approx[k]) + before.error[k];
        }
        Intervals expected = before;
        IntervalSums expected_sums = expected.sums();
        add_pair_per_shift(*x, *y, c.data(), LARGEST_CORRELATION_SIZE, first, count, style, D, first_pair,
                           expected_sums);
        // Closed by this pair, the sums hold each shift's upper end, and the greatest
        // lower end is kept: those of the open sums.
        const int pairs = first_pair ? 1 : 2 + round % 3;
        expected_sums.added = pairs;
        std::vector<double> lo(count), hi(count);
        sequence_intervals(expected_sums, count, lo.data(), hi.data());
        double lower_end = -__builtin_inf();
        for (double l : lo) lower_end = l > lower_end ? l : lower_end;
        const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " lengths " +
                                  std::to_string(lenA) + ", " + std::to_string(lenB) + " shifts " +
                                  std::to_string(first) + " ... " + std::to_string(last) + " style " +
                                  std::to_string(style) + (first_pair ? " first pair" : "");
        for (const FilterSteps* steps : filter_builds()) {
            for (bool closing : {false, true}) {
                Intervals got = before;
                IntervalSums sums = got.sums();
                sums.added = first_pair ? 0 : pairs - 1;
                sums.pairs = closing ? pairs : 0;
                steps->add_pair(*x, *y, c.data(), LARGEST_CORRELATION_SIZE, FFT_CORRELATION_ERROR * x->norm * y->norm,
                                first, count, style, D, sums);
                ASSERT_EQ(sums.added, pairs) << where;
                if (!closing) {
                    ASSERT_TRUE(same_doubles(got.approx, expected.approx) && same_doubles(got.error, expected.error) &&
                                same_doubles(got.magnitude, expected.magnitude))
                        << where;
                    continue;
                }
                ASSERT_TRUE(sums.closed()) << where;
                got.approx.resize(count);
                ASSERT_TRUE(same_doubles(got.approx, hi)) << where << " closed";
                ASSERT_EQ(sums.lower_end, lower_end) << where << " closed";
                ASSERT_EQ(greatest_lower_end(*steps, sums, count, -__builtin_inf()), lower_end) << where;
            }
        }
    }
}

// The filter takes the greatest lower end and the shifts that reach it without storing
// the intervals: the same as read off sequence_intervals, at every count (the vectors'
// blocks and their tails), with the sums fresh, open or closed (the upper ends stored,
// the greatest lower end kept).
TEST(ScoreIntervals, GreatestLowerEndAndTheShiftsReachingItMatchTheIntervals) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> centre(-4.0, 4.0), width(0.0, 1.0);
    std::uniform_int_distribution<int> pairs(1, 5);
    for (int count = 1; count <= 40; ++count) {
        for (bool fresh : {false, true}) {
            Intervals in(count);
            for (int k = 0; k < count; ++k) {
                in.approx[k] = centre(rng);
                in.error[k] = width(rng);
                in.magnitude[k] = std::fabs(in.approx[k]) + in.error[k];
            }
            IntervalSums sums = in.sums();
            sums.added = fresh ? 0 : pairs(rng);
            std::vector<double> lo(count), hi(count);
            sequence_intervals(sums, count, lo.data(), hi.data());
            Intervals upper(count);
            upper.approx = hi;
            IntervalSums closed = upper.sums();
            closed.added = closed.pairs = sums.added;
            closed.lower_end = *std::max_element(lo.begin(), lo.end());
            for (double start : {-__builtin_inf(), 0.5}) {
                for (const FilterSteps* steps : filter_builds()) {
                    for (const IntervalSums& ends : {sums, closed}) {
                        if (fresh && ends.closed()) continue;
                        const char* form = fresh ? " fresh" : ends.closed() ? " closed" : " open";
                        const double M = greatest_lower_end(*steps, ends, count, start);
                        EXPECT_EQ(M, std::max(start, *std::max_element(lo.begin(), lo.end()))) << count << form;
                        std::vector<int> expected, got(count);
                        for (int k = 0; k < count; ++k) {
                            if (hi[k] >= M) expected.push_back(k);
                        }
                        got.resize(shifts_reaching(*steps, ends, count, M, got.data()));
                        EXPECT_EQ(got, expected) << count << form;
                    }
                }
            }
        }
    }
}

TEST(ScoreIntervals, ADeclinedPairIsOneThatCouldNotBeBounded) {
    const std::vector<std::pair<std::vector<float>, int>> declined = {
        {{1.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f}, 1},
        {{1.0f, std::numeric_limits<float>::infinity()}, 0},
        {{1e30f, 2e30f}, 0},   // raw products would overflow
        {{3e38f, 3e38f}, 3},   // the sum, so the average, overflows
    };
    for (const auto& [values, style] : declined) {
        const Track A = track_of(values);
        const Track B = track_of({1.0f, 2.0f, 3.0f});
        Intervals in(9);
        IntervalSums sums = in.sums();
        const SearchTrack a = search_track_of(A), b = search_track_of(B);
        for (const FilterSteps* steps : filter_builds()) {
            EXPECT_FALSE(add_track_intervals(*steps, a, &b, &sums, nullptr, nullptr, -4, 9, 3, style)) << style;
        }
    }
    const Track record = track_of({1e30f, 2e30f});  // scaled by D = 2e30 in style 1: bounded
    const SearchTrack huge = search_track_of(record);
    for (const FilterSteps* steps : filter_builds()) {
        Intervals in(5);
        IntervalSums sums = in.sums();
        EXPECT_TRUE(add_track_intervals(*steps, huge, &huge, &sums, nullptr, nullptr, -2, 5, 3, 1));
    }
}

// The intervals assume FFT_CORRELATION_ERROR; the FFT's actual error must stay far
// below it, on tracks of every length and on the wide-range and cancelling kinds, for
// the correlation and for the convolution (the correlation against the reversed track),
// over every shift and over the shifts a least overlap admits (smaller sizes, three
// times powers of two among them, that wrap outside those shifts).
TEST(FftCorrelation, ErrorStaysFarInsideTheAssumedBound) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(1, 1024);
    Spectrum sx = make_spectrum(), sy = make_spectrum();
    double* c = make_correlation_buffer();
    double* conv = make_correlation_buffer();
    double worst = 0.0;
    for (int round = 0; round < 40; ++round) {
        const Kind kind = static_cast<Kind>(round % not_finite);
        const int lenX = round < 2 ? 1024 : length(rng), lenY = round < 2 ? 1024 - round : length(rng);
        const std::vector<float> fx = values_of(kind, lenX, rng), fy = values_of(kind, lenY, rng);
        const std::vector<double> x(fx.begin(), fx.end()), y(fy.begin(), fy.end());
        long double nx = 0, ny = 0;
        for (double v : x) nx += static_cast<long double>(v) * v;
        for (double v : y) ny += static_cast<long double>(v) * v;
        const double scale = static_cast<double>(std::sqrt(nx) * std::sqrt(ny));
        const float least_overlaps[] = {0.0f, 0.2f, 0.5f, 0.9f};
        const ShiftRange range = admissible_shifts(lenX, lenY, least_overlaps[round % 4]);
        const int size = correlation_size(lenX, lenY, range.first, range.last);
        spectrum_of(x.data(), lenX, size, sx);
        spectrum_of(y.data(), lenY, size, sy);
        for (const FilterSteps* steps : filter_builds()) {
            correlate_spectra(*steps, sx, sy, c);
            convolve_spectra(*steps, sx, sy, conv);
            for (int s = std::max(range.first, 1 - lenX); s <= std::min(range.last, lenY - 1); ++s) {
                long double exact = 0, reversed = 0;
                for (int i = std::max(0, -s); i < std::min(lenX, lenY - s); ++i) {
                    exact += static_cast<long double>(x[i]) * y[i + s];
                    reversed += static_cast<long double>(x[i]) * y[lenY - 1 - i - s];
                }
                const double computed = c[s >= 0 ? s : s + size];
                const double computed_reversed = conv[lenY - 1 - s];
                if (scale > 0) {
                    worst = std::max(worst, static_cast<double>(std::fabs(computed - exact)) / scale);
                    worst = std::max(worst, static_cast<double>(std::fabs(computed_reversed - reversed)) / scale);
                }
            }
        }
    }
    free_spectrum(sx);
    free_spectrum(sy);
    free_correlation_buffer(c);
    free_correlation_buffer(conv);
    std::printf("worst FFT error %.3g of the norms' product\n", worst);
    EXPECT_LT(worst, FFT_CORRELATION_ERROR / 256) << "seed " << seed;
}

// Where the filtered search reads the tracks: the records, the dense views the run
// keeps beside them, or those with the tracks' spectra kept.
enum class Source { records, views, kept };

FilterOutcome filtered_from(Source source, const InstructionSet& set, const SequencePools& p, ScoreEntry* out, int a,
                            int b, float minCommon, int mirroring, int norm, int style) {
    const SearchSettings settings{minCommon, mirroring, norm, style};
    if (source == Source::records) {
        const SearchTracks records =
            SearchTracks::of_records(p.sequences.data(), p.tracks.data(), mirroring ? p.mirror.data() : nullptr);
        return filter_search(pair_search(records, minCommon, a, b, out), {records, settings, set});
    }
    SearchViews views(p);
    if (!mirroring) views.data.mirrored = nullptr;
    const KeptAtOneSize kept(*set.filter, views.direct, views.mirrored, style);
    if (source == Source::kept) views.data.spectra = &kept.spectra;
    return filter_search(pair_search(views.data, minCommon, a, b, out), {views.data, settings, set});
}

// The filtered search from both sources and with every set's kernels and filter steps
// against the plain one; counts how often the filter searched.
struct Comparison {
    int searched = 0, tried = 0;

    void check(const SequencePools& p, int a, int b, float minCommon, int mirroring, int norm, int style,
               const std::string& where) {
        ScoreEntry expected{};
        bestScore_reference(p.sequences.data(), p.tracks.data(), p.mirror.data(), &expected, a, b, minCommon,
                            mirroring, norm, style);
        for (const InstructionSet* set : kernel_sets()) {
            for (Source source : {Source::records, Source::views, Source::kept}) {
                const char* const names[] = {" (records, ", " (views, ", " (kept spectra, "};
                const std::string from = where + names[static_cast<int>(source)] + set->name + ")";
                ScoreEntry got{1.0f, 99, 7};
                const FilterOutcome outcome =
                    filtered_from(source, *set, p, &got, a, b, minCommon, mirroring, norm, style);
                ++tried;
                if (!outcome.searched) continue;
                ++searched;
                ASSERT_TRUE(same_bits(got.score, expected.score))
                    << from << ": " << got.score << " vs " << expected.score << " at " << expected.shift;
                ASSERT_EQ(got.shift, expected.shift) << from;
                ASSERT_EQ(got.mirrored, expected.mirrored) << from;
                ASSERT_LE(4 * outcome.candidates, outcome.items) << from;
            }
        }
    }
};

struct FilterCase {
    const char* what;
    std::vector<float> a, b, b_mirror;  // b_mirror empty: the mirrored copy of b
    float minCommon;
    int mirroring;
};

std::vector<float> profile_of(int length, int offset) {
    std::vector<float> v(length);
    for (int k = 0; k < length; ++k) {
        const float x = static_cast<float>(k + offset) / static_cast<float>(length);
        v[k] = 3.0f * std::exp(-20.0f * (x - 0.5f) * (x - 0.5f)) + std::sin(9.0f * x);
    }
    return v;
}

TEST(FilteredSearch, TableOfTracksWhereFiltersBreak) {
    std::mt19937 rng(7);
    const std::vector<float> bump = profile_of(300, 0);
    std::vector<float> reversed_bump(bump.rbegin(), bump.rend());
    std::vector<float> palindrome = profile_of(201, 0);
    for (int k = 0; k < 100; ++k) palindrome[200 - k] = palindrome[k];
    const std::vector<FilterCase> cases = {
        {"shifted copy", bump, shifted(bump, 11), {}, 0.2f, 0},
        {"equal best at -d and +d", bump, bump, shifted(shifted(bump, 5), -5), 0.2f, 1},
        {"mirrored copy wins", bump, reversed_bump, {}, 0.2f, 1},
        {"palindrome: direct beats the equal mirrored", palindrome, palindrome, {}, 0.2f, 1},
        {"periodic", values_of(periodic, 256, rng), values_of(periodic, 512, rng), {}, 0.2f, 1},
        {"constant", values_of(constant, 400, rng), values_of(constant, 333, rng), {}, 0.0f, 1},
        {"nearly constant", values_of(nearly_constant, 500, rng), values_of(nearly_constant, 700, rng), {}, 0.5f, 0},
        {"wide range", values_of(wide_range, 1024, rng), values_of(wide_range, 1000, rng), {}, 0.2f, 1},
        {"cancelling", values_of(cancelling, 800, rng), values_of(cancelling, 801, rng), {}, 0.2f, 0},
        {"subnormal", values_of(subnormal, 300, rng), values_of(subnormal, 200, rng), {}, 0.2f, 1},
        {"minCommon near 1", bump, profile_of(310, 3), {}, 0.99f, 1},
        {"minCommon 1", bump, profile_of(600, 40), {}, 1.0f, 0},
        {"minCommon near 0", profile_of(1024, 0), profile_of(1024, 100), {}, 0.001f, 1},
        {"one value against many", {2.0f}, profile_of(1024, 0), {}, 0.0f, 1},
    };
    Comparison compare;
    for (const FilterCase& c : cases) {
        SequencePools p(1);
        const int a = p.add_values({c.a});
        const int b = p.add_values({c.b});
        if (!c.b_mirror.empty()) p.mirror[b] = track_of(c.b_mirror);
        for (int style = 0; style <= 3; ++style) {
            for (int norm = 0; norm <= 4; ++norm) {
                compare.check(p, a, b, c.minCommon, c.mirroring, norm, style,
                              std::string(c.what) + " style " + std::to_string(style) + " norm " +
                                  std::to_string(norm));
                compare.check(p, b, a, c.minCommon, c.mirroring, norm, style, std::string(c.what) + " swapped");
            }
        }
    }
    EXPECT_GT(compare.searched, compare.tried / 2);
}

TEST(FilteredSearch, RandomSweepOfLengthsKindsAndTrackSets) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(1, 1024), percent(0, 99), tracks(1, 4), kind(0, kinds - 1);
    const std::vector<float> least_overlaps = {0.2f, 0.0f, 0.5f, 0.9f, 1.0f, 0.01f};
    Comparison compare;
    for (int round = 0; round < 60; ++round) {
        const int N = tracks(rng);
        SequencePools p(N);
        const Kind k = static_cast<Kind>(kind(rng));
        std::vector<float> base;
        for (int x = 0; x < 2; ++x) {
            std::vector<Track> ts;
            for (int t = 0; t < N; ++t) {
                // Empty tracks too: only the first tracks' lengths set the range.
                const int len = percent(rng) < 5 ? 0 : percent(rng) < 20 ? 1 + percent(rng) : length(rng);
                std::vector<float> v = values_of(k, len, rng);
                if (x == 0 && t == 0) base = v;
                if (x == 1 && t == 0 && round % 4 == 0) v = shifted(base, round % 13 - 6);
                ts.push_back(track_of(v));
                if (percent(rng) < 15) ts.back().active = 0;
            }
            p.add(ts);
        }
        const float minCommon = least_overlaps[round % least_overlaps.size()];
        for (int style = 0; style <= 3; ++style) {
            const int norm = percent(rng) % 5;
            const int mirroring = percent(rng) < 50;
            compare.check(p, 0, 1, minCommon, mirroring, norm, style,
                          "seed " + std::to_string(seed) + " round " + std::to_string(round) + " style " +
                              std::to_string(style) + " " + kind_names[k]);
        }
    }
    EXPECT_GT(compare.searched, 0) << "seed " << seed;
}


// A row of searches through the door, as the fill hands them over: the filter finds
// every search's candidates first and scores those of several searches together. The
// row mixes searches with one candidate, with many (scored alone or declined), declined
// ones (constant or not finite), sequences of more tracks than a group takes, inactive
// tracks, mirroring, and the kept spectra or none; every result against the plain search.
TEST(FilteredSearch, RowsScoredSeveralSearchesAtATimeMatchThePlainSearch) {
    TargetGuard guard;
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(330, 700), percent(0, 99);
    const Kind mixed[] = {profile, profile, profile, periodic, constant, small_integers, not_finite, profile};
    for (int round = 0; round < 8; ++round) {
        const int N = round % 4 == 3 ? 5 : 1 + round % 3;
        SequencePools p(N);
        std::vector<std::vector<float>> first_tracks;
        for (int x = 0; x < 12; ++x) {
            std::vector<Track> ts;
            for (int t = 0; t < N; ++t) {
                const Kind k = mixed[(x + t * 3 + round) % 8];
                std::vector<float> v = values_of(k, length(rng), rng);
                if (x > 0 && k == profile && percent(rng) < 60 && first_tracks.size() > static_cast<size_t>(t)) {
                    v = shifted(first_tracks[t], percent(rng) % 21 - 10);  // one clear best shift
                }
                if (x == 0) first_tracks.push_back(v);
                ts.push_back(track_of(v));
                if (t > 0 && percent(rng) < 15) ts.back().active = 0;
            }
            p.add(ts);
        }
        std::vector<SequencePair> pairs;
        for (int b = 1; b < 12; ++b) pairs.push_back({0, b});
        for (int a = 2; a < 12; ++a) pairs.push_back({a, 1});
        for (int style = 0; style <= 3; ++style) {
            const int norm = percent(rng) % 5;
            const int mirroring = round % 2;
            const float minCommon = 0.2f;
            std::vector<ScoreEntry> expected(pairs.size());
            for (size_t k = 0; k < pairs.size(); ++k) {
                bestScore_reference(p.sequences.data(), p.tracks.data(), p.mirror.data(), &expected[k],
                                    pairs[k].first, pairs[k].second, minCommon, mirroring, norm, style);
            }
            for (const InstructionSet* set : kernel_sets()) {
                set_search_instruction_set(*set);
                SearchViews views(p);
                if (!mirroring) views.data.mirrored = nullptr;
                const KeptAtOneSize kept(*set->filter, views.direct, views.mirrored, style);
                for (const bool with_spectra : {false, true}) {
                    views.data.spectra = with_spectra ? &kept.spectra : nullptr;
                    std::vector<ScoreEntry> got(pairs.size(), ScoreEntry{1.0f, 99, 7});
                    bestScores(views.data, {minCommon, mirroring, norm, style}, pairs.data(),
                               static_cast<int>(pairs.size()), got.data());
                    for (size_t k = 0; k < pairs.size(); ++k) {
                        const std::string where = std::string(set->name) + " seed " + std::to_string(seed) +
                                                  " round " + std::to_string(round) + " style " +
                                                  std::to_string(style) + " pair " + std::to_string(k) +
                                                  (with_spectra ? " kept" : "");
                        ASSERT_TRUE(same_bits(got[k].score, expected[k].score))
                            << where << ": " << got[k].score << " vs " << expected[k].score;
                        ASSERT_EQ(got[k].shift, expected[k].shift) << where;
                        ASSERT_EQ(got[k].mirrored, expected[k].mirrored) << where;
                    }
                }
            }
        }
    }
}

}  // namespace

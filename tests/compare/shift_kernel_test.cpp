/*
 * Draws random tracks from a printed seed and compares vectorised scoring, bit for bit, with
 * calcTrkScore, first over runs of consecutive shifts, then over listed shifts for one pair and
 * for batches of pairs. Whole searches through bestScore are compared with bestScore_reference in
 * score, shift and mirroring, both on one thread and from a parallel loop. The kernel tests also
 * run an emulated wide kernel, so they have something to compare on a processor without a
 * vectorised target. The last test covers which target is chosen; that choice is state shared
 * between the tests, which is why those that change it hold a TargetGuard.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <limits>
#include <random>
#include <vector>

#include "compare/instruction_set.h"
#include "compare/shift_kernel.h"
#include "compare/shift_range.h"
#include "compare/shift_search.h"
#include "compare/shift_search_reference.h"
#include "compare/similarity.h"
#include "search_test_support.h"
#include "track_fixtures.h"
#include "wide_kernel_emulation.h"

namespace {

// These two serve both as track values and, in the search test, as least-overlap thresholds.
const float nan_value = std::numeric_limits<float>::quiet_NaN();
const float inf_value = std::numeric_limits<float>::infinity();

// The vectorised targets this processor runs.
std::vector<const InstructionSet*> fast_targets() {
    std::vector<const InstructionSet*> targets;
    for (const InstructionSet* t : runnable_instruction_sets())
        if (!is_plain(*t)) targets.push_back(t);
    return targets;
}

// Values of one of several kinds: small integers (so that scores tie), rounded
// fractions, wide reals, or small integers with a sprinkle of NaN and infinities.
std::vector<float> random_values(std::mt19937& rng, int length, int kind) {
    // Only seven distinct values, so different shifts often reach equal scores and the choice
    // between them gets exercised.
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_real_distribution<float> real(-50.0f, 50.0f);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<float> v;
    for (int k = 0; k < length; ++k) {
        switch (kind) {
            case 0: v.push_back(static_cast<float>(small(rng))); break;
            // Quarters from -0.75 to 0.75, which a float holds exactly.
            case 1: v.push_back(static_cast<float>(small(rng)) * 0.25f); break;
            case 2: v.push_back(real(rng)); break;
            default: {
                const int r = percent(rng);
                // One draw decides the value: 0 and 1 give NaN, 2 and 3 infinity, 4 minus
                // infinity, 5 and 6 give 3e38, and the other 93 in a hundred a small integer. 3e38
                // is finite but close to the largest float, so doubling or squaring it overflows
                // to infinity.
                v.push_back(r < 2 ? nan_value : r < 4 ? inf_value : r < 5 ? -inf_value : r < 7 ? 3e38f
                                                                           : static_cast<float>(small(rng)));
            }
        }
    }
    return v;
}

// Skews the lengths with one percentage draw: 10% are 0 to 2 (empty tracks included), 70% are 3 to
// 80, 15% are 81 to 400 and 5% are 1000 to 1024. A draw of 9 gives a tiny track, 10 an ordinary
// one, 95 a long one.
int random_length(std::mt19937& rng) {
    std::uniform_int_distribution<int> percent(0, 99);
    const int r = percent(rng);
    if (r < 10) return std::uniform_int_distribution<int>(0, 2)(rng);
    if (r < 80) return std::uniform_int_distribution<int>(3, 80)(rng);
    if (r < 95) return std::uniform_int_distribution<int>(81, 400)(rng);
    return std::uniform_int_distribution<int>(1000, 1024)(rng);
}

TEST(ShiftKernels, EveryTrackScoreMatchesThePlainMeasure) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 3);
    // Shifts are clamped to FARTHEST_DISTINCT_SHIFT on either side, so at most twice that plus one
    // (for shift 0) are asked for. The slack is room past the last score, and the buffer must keep
    // it if the range changes.
    std::vector<float> out(2 * FARTHEST_DISTINCT_SHIFT + 1 + TRACK_SCORES_SLACK);
    std::vector<std::pair<const char*, TrackScoresKernel>> kernels = {
        {"wide emulated", track_scores_wide_emulated}};
    // The emulated kernel is already in the list, so the loops below run even when this adds
    // nothing.
    for (const InstructionSet* target : fast_targets())
        kernels.push_back({target->name, target->track_scores});
    for (const auto& [name, kernel] : kernels) {
        for (int round = 0; round < 300; ++round) {
            const int lenA = random_length(rng), lenB = random_length(rng);
            const int k = kind(rng);
            Track A = track_of(random_values(rng, lenA, k));
            const Track B = track_of(random_values(rng, lenB, k));
            // Rounds 0, 7, 14 and so on; only A is changed, so B keeps the deviation track_of gave
            // it.
            if (round % 7 == 0) A.deviation = 0.0f;  // below the floor of style 3
            // Every shift at which the two can meet, plus some beyond, within +-1025.
            const int first = -std::min(lenA + 40, FARTHEST_DISTINCT_SHIFT);
            // With lenA 10 and lenB 80 the range runs from -50 to 120, which is 171 shifts. Even
            // two empty tracks are scored from -40 to 40.
            const int last = std::min(lenB + 40, FARTHEST_DISTINCT_SHIFT);
            for (int style = 0; style <= 3; ++style) {
                for (int norm = 0; norm <= 3; ++norm) {
                    // The kernel takes a first shift and a count, not a last shift, hence the + 1.
                    // The score of shift s lands in out[s - first], so with first at -50 the score
                    // of shift 0 is out[50].
                    kernel(search_track_of(A), search_track_of(B), first, last - first + 1, norm, style,
                           out.data());
                    for (int s = first; s <= last; ++s) {
                        const float expected = calcTrkScore(A, B, s, norm, style);
                        // The bits are compared because == would reject two NaN scores and would
                        // accept 0 against -0. A mismatch ends the test at once, and the message
                        // carries the seed needed to repeat it.
                        ASSERT_TRUE(same_bits(out[s - first], expected))
                            << name << " seed " << seed << " lenA " << lenA
                            << " lenB " << lenB << " s " << s << " style " << style << " norm " << norm
                            << ": " << out[s - first] << " vs " << expected;
                    }
                }
            }
        }
    }
}

// The filter's exact scores at listed shifts: several windows of lanes in one block,
// windows far apart (a block spanning both ends) or overlapping one vector's width,
// single shifts and every shift.
TEST(ShiftKernels, ScoresAtListedShiftsMatchThePlainMeasure) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 3), percent(0, 99);
    std::vector<float> out(2 * FARTHEST_DISTINCT_SHIFT + 1 + TRACK_SCORES_SLACK);
    std::vector<std::pair<std::string, const FilterSteps*>> steps = {{"wide emulated", &filter_steps_wide_emulated()}};
    for (const InstructionSet* target : fast_targets()) steps.push_back({target->name, target->filter});
    for (const auto& [name, step] : steps) {
        for (int round = 0; round < 200; ++round) {
            const int lenA = random_length(rng), lenB = random_length(rng);
            const int k = kind(rng);
            const Track A = track_of(random_values(rng, lenA, k));
            const Track B = track_of(random_values(rng, lenB, k));
            const int first = -std::min(lenA + 40, FARTHEST_DISTINCT_SHIFT);
            const int last = std::min(lenB + 40, FARTHEST_DISTINCT_SHIFT);
            // Every shift, a sparse sprinkle, clusters of a few, or the two ends alone.
            const int pattern = round % 4;
            std::vector<int> shifts;
            for (int s = first; s <= last; ++s) {
                // The remainder of a negative number is negative in C++, so 37 is added and the
                // remainder taken again: s = -36 gives 1 and is taken, s = -1 gives 36 and is not.
                // That makes clusters such as -37 to -35, 0 to 2 and 37 to 39, with lone shifts
                // such as 17 and 70 from the second test. The list comes out ascending and without
                // duplicates.
                const bool taken = pattern == 0   ? true
                                   : pattern == 1 ? percent(rng) < 4
                                   : pattern == 2 ? (s % 37 + 37) % 37 < 3 || (s % 53 + 53) % 53 == 17
                                                  : s == first || s == last;
                if (taken) shifts.push_back(s);
            }
            // Only the sprinkle can come out empty: the other patterns take the ends, or shift 0,
            // which is within the range. So score_shifts gets at least one shift here; empty lists
            // are left to the test of several pairs.
            if (shifts.empty()) shifts.push_back(std::uniform_int_distribution<int>(first, last)(rng));
            const int n = static_cast<int>(shifts.size());
            for (int style = 0; style <= 3; ++style) {
                const int norm = percent(rng) % 4;
                // Scores come back in list order, so out[i] belongs to shifts[i], unlike the run
                // of consecutive shifts above, where the index is the distance from first.
                step->score_shifts(search_track_of(A), search_track_of(B), shifts.data(), n, norm, style, out.data());
                for (int i = 0; i < n; ++i) {
                    const float expected = calcTrkScore(A, B, shifts[i], norm, style);
                    ASSERT_TRUE(same_bits(out[i], expected))
                        << name << " seed " << seed << " lenA " << lenA << " lenB " << lenB << " s " << shifts[i]
                        << " style " << style << " norm " << norm << ": " << out[i] << " vs " << expected;
                }
            }
        }
    }
}

// Several pairs' listed shifts in one call, as the filter scores the candidates of a
// batch of searches: pairs of different lengths (the longest spans in a block beside
// the shortest), one shift, a few windows, more windows than one block holds, none,
// and values that are not finite (scored apart), every pair against the plain measure.
TEST(ShiftKernels, ScoresOfSeveralPairsMatchThePlainMeasure) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 3), percent(0, 99), pair_count(1, 11);
    std::vector<std::pair<std::string, const FilterSteps*>> steps = {{"wide emulated", &filter_steps_wide_emulated()}};
    for (const InstructionSet* target : fast_targets()) steps.push_back({target->name, target->filter});
    for (const auto& [name, step] : steps) {
        for (int round = 0; round < 150; ++round) {
            const int n = pair_count(rng);
            std::vector<Track> as, bs;
            // Sized up front, so shifts[k] and outs[k] can be filled in place while the tracks are
            // appended.
            std::vector<std::vector<int>> shifts(n);
            std::vector<std::vector<float>> outs(n);
            for (int k = 0; k < n; ++k) {
                // Now and then a track's value kind of its own, so that one pair of a group
                // holds a value that is not finite.
                const int kA = percent(rng) < 80 ? round % 3 : kind(rng), kB = percent(rng) < 80 ? round % 3 : kind(rng);
                // Kinds 0 to 2 are finite. A track leaves the round's kind one time in five and
                // then gets kind 3 one time in four, so about 5% of the tracks can hold NaN or
                // infinities, usually beside finite ones in the same batch.
                as.push_back(track_of(random_values(rng, random_length(rng), kA)));
                bs.push_back(track_of(random_values(rng, random_length(rng), kB)));
                const int lenA = as.back().trk_len, lenB = bs.back().trk_len;
                const int first = -std::min(lenA + 40, FARTHEST_DISTINCT_SHIFT);
                const int last = std::min(lenB + 40, FARTHEST_DISTINCT_SHIFT);
                // One shift, a cluster within a window or two, a sprinkle, or none.
                const int pattern = percent(rng) % 4;
                std::uniform_int_distribution<int> any(first, last);
                if (pattern == 0) {
                    shifts[k].push_back(any(rng));
                } else if (pattern == 1) {
                    const int from = any(rng);
                    // The step is 1 to 4, so the cluster spans at most 21 shifts: from 100 it
                    // holds between 6 (100, 104, up to 120) and 21 of them. It is cut short at
                    // last, down to a single shift when from equals last.
                    for (int s = from; s <= std::min(last, from + 20); s += 1 + percent(rng) % 4) shifts[k].push_back(s);
                } else if (pattern == 2) {
                    // This sprinkle may be empty too, and pattern 3 adds nothing on purpose, so a
                    // batch can contain pairs without shifts.
                    for (int s = first; s <= last; ++s)
                        if (percent(rng) < 3) shifts[k].push_back(s);
                }
                // Done once the list is final, because its size sets the room for scores; a pair
                // without shifts still gets the slack.
                outs[k].assign(shifts[k].size() + TRACK_SCORES_SLACK, 0.0f);
            }
            const int norm = percent(rng) % 4;
            for (int style = 0; style <= 3; ++style) {
                std::vector<PairShifts> pairs;
                for (int k = 0; k < n; ++k) {
                    // The entries hold raw pointers into shifts[k] and outs[k], so they are built
                    // only after the loop that fills those vectors, since growing one could move
                    // its storage. A pair without shifts is passed with a count of 0.
                    pairs.push_back({search_track_of(as[k]), search_track_of(bs[k]), shifts[k].data(),
                                     static_cast<int>(shifts[k].size()), outs[k].data()});
                }
                // Norm and style hold for the whole batch; only tracks, shifts and output differ
                // from pair to pair.
                step->score_pairs(pairs.data(), n, norm, style);
                for (int k = 0; k < n; ++k) {
                    for (size_t i = 0; i < shifts[k].size(); ++i) {
                        const float expected = calcTrkScore(as[k], bs[k], shifts[k][i], norm, style);
                        ASSERT_TRUE(same_bits(outs[k][i], expected))
                            << name << " seed " << seed << " pair " << k << " of " << n << " lenA " << as[k].trk_len
                            << " lenB " << bs[k].trk_len << " s " << shifts[k][i] << " style " << style << " norm "
                            << norm << ": " << outs[k][i] << " vs " << expected;
                    }
                }
            }
        }
    }
}

TEST(ShiftKernels, EveryTargetFindsTheSearchOfThePlainKernel) {
    // A target set below stays selected after the call, while the dispatcher test expects to start
    // from the default. The guard therefore has to exist before the first change.
    TargetGuard guard;
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 3), track_count(1, 3), percent(0, 99);
    // Includes thresholds outside 0 to 1 and non-finite ones, for which the search must still
    // agree with the reference. There are 11 values, so 120 rounds use each at least 10 times.
    const std::vector<float> least_overlaps = {0.2f, 0.0f, 0.5f, 1.0f, 1.5f, -0.3f, -1e30f,
                                               1e30f, nan_value, inf_value, -inf_value};
    const std::vector<const InstructionSet*> targets = fast_targets();
    // There is no emulated target here, so an empty list would let the test pass without comparing
    // anything.
    ASSERT_FALSE(targets.empty());
    for (int round = 0; round < 120; ++round) {
        const int N = track_count(rng);
        SequencePools p(N);
        const int k = kind(rng);
        for (int x = 0; x < 3; ++x) {
            std::vector<Track> ts;
            for (int t = 0; t < N; ++t) {
                ts.push_back(track_of(random_values(rng, random_length(rng), k)));
                // Marks about one track in ten inactive, so now and then a sequence has no active
                // track at all.
                if (percent(rng) < 10) ts.back().active = 0;
            }
            p.add(ts);
        }
        // Made once all three sequences are in the pools. The same data is searched twice below,
        // from the records and from these views.
        const SearchViews views(p);
        const float minCommon = least_overlaps[round % least_overlaps.size()];
        // Style starts at -1 and norm goes up to 4, one step beyond the 0 to 3 that the kernel
        // tests use.
        for (int style = -1; style <= 3; ++style) {
            const int norm = percent(rng) % 5;
            const int mirroring = percent(rng) < 50;
            // The last pair searches a sequence against itself.
            for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 2}}) {
                ScoreEntry expected{};
                bestScore_reference(p.sequences.data(), p.tracks.data(), p.mirror.data(), &expected, a, b,
                                    minCommon, mirroring, norm, style);
                for (const InstructionSet* target : targets) {
                    set_search_instruction_set(*target);
                    // Setting a target the processor can't run is ignored, which would leave the
                    // previous one selected and test it twice under the wrong name.
                    ASSERT_EQ(&search_instruction_set(), target);
                    const SearchSettings settings{minCommon, mirroring, norm, style};
                    const ScoreEntry got = bestScore(
                        SearchTracks::of_records(p.sequences.data(), p.tracks.data(), mirroring ? p.mirror.data() : nullptr),
                        settings, a, b);
                    // A lambda, so the text is built only when an assertion fails.
                    const auto where = [&] {
                        return std::string(target->name) + " seed " + std::to_string(seed) +
                               " round " + std::to_string(round) + " style " + std::to_string(style);
                    };
                    ASSERT_TRUE(same_bits(got.score, expected.score)) << where();
                    // Equal scores are not enough: when several shifts tie, which the small
                    // integer values make common, the search must settle on the same one as the
                    // reference.
                    ASSERT_EQ(got.shift, expected.shift) << where();
                    ASSERT_EQ(got.mirrored, expected.mirrored) << where();
                    // The views are the same whether mirroring is on or off, so here only the flag
                    // in settings tells the search, whereas the records form above also gets a
                    // null mirror pool when it is off.
                    const ScoreEntry from_views = bestScore(views.data, settings, a, b);
                    ASSERT_TRUE(same_bits(from_views.score, expected.score)) << where() << " (views)";
                    ASSERT_EQ(from_views.shift, expected.shift) << where() << " (views)";
                    ASSERT_EQ(from_views.mirrored, expected.mirrored) << where() << " (views)";
                }
            }
        }
    }
}

// Threads share nothing but the pools: every thread's scratch is its own, so searches
// running at once give what they give one by one.
TEST(ShiftKernels, ConcurrentSearchesMatchSerialOnes) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    SequencePools p(2);
    const int n = 24;
    for (int x = 0; x < n; ++x) {
        std::vector<Track> ts;
        for (int t = 0; t < 2; ++t) ts.push_back(track_of(random_values(rng, random_length(rng), x % 4)));
        p.add(ts);
    }
    // One slot per ordered pair, self pairs included: i = 51 is sequence 2 against sequence 3 with
    // style 3. Each iteration writes only its own slot, so the parallel loop needs no lock.
    std::vector<ScoreEntry> serial(n * n), parallel(n * n);
    for (int i = 0; i < n * n; ++i) {
        // Overlap 0.2, mirroring 1, norm 3 and style i % 4 must stay the same as the settings in
        // the parallel loop, or the two results are not comparable.
        bestScore_reference(p.sequences.data(), p.tracks.data(), p.mirror.data(), &serial[i], i / n, i % n,
                            0.2f, 1, 3, i % 4);
    }
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < n * n; ++i) {
        parallel[i] = bestScore(SearchTracks::of_records(p.sequences.data(), p.tracks.data(), p.mirror.data()),
                                {0.2f, 1, 3, i % 4}, i / n, i % n);
    }
    // Checked after the parallel loop because a failing ASSERT returns from the function, which is
    // not allowed from inside an OpenMP loop.
    for (int i = 0; i < n * n; ++i) {
        ASSERT_TRUE(same_bits(parallel[i].score, serial[i].score)) << "seed " << seed << " pair " << i;
        ASSERT_EQ(parallel[i].shift, serial[i].shift) << "seed " << seed << " pair " << i;
        ASSERT_EQ(parallel[i].mirrored, serial[i].mirrored) << "seed " << seed << " pair " << i;
    }
}

TEST(ShiftKernels, TheDispatcherPicksOnlyWhatTheProcessorRuns) {
    TargetGuard guard;
    const std::vector<const InstructionSet*> runnable = runnable_instruction_sets();
    // Counts by address, so a set listed twice would show up as 2. instruction_set_named also
    // finds sets this processor can't run, so a name being known says nothing about its being
    // runnable.
    const auto count_of = [&](const char* name) {
        return std::count(runnable.begin(), runnable.end(), instruction_set_named(name));
    };
    // The list is ordered with the plain set first and, as checked below, the default choice last.
    ASSERT_EQ(runnable.front(), &plain_instruction_set());
    EXPECT_TRUE(is_plain(*runnable.front()));
    EXPECT_EQ(count_of("portable"), 1);
    // All four features are needed together: a processor with avx512f but without avx512bw must
    // not list the set.
    const bool has_avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    EXPECT_EQ(count_of("avx512"), has_avx512 ? 1 : 0);
    EXPECT_EQ(count_of("avx2"), __builtin_cpu_supports("avx2") ? 1 : 0);
    // An unknown name gives null, so a caller must check the result before dereferencing it.
    EXPECT_EQ(instruction_set_named("none such"), nullptr);
    // Uses the target saved when the guard was made, before this test changes the selection.
    EXPECT_EQ(guard.saved, runnable.back());  // the widest by default
    if (!has_avx512) {
        // Refusal can be tried only where avx512 is not runnable. Portable is selected first, so
        // that an ignored request shows as portable still being in place.
        set_search_instruction_set(*instruction_set_named("portable"));
        set_search_instruction_set(*instruction_set_named("avx512"));  // ignored
        EXPECT_EQ(&search_instruction_set(), instruction_set_named("portable"));
    }
}

}  // namespace

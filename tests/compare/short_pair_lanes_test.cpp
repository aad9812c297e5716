#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "compare/instruction_set.h"
#include "compare/shift_range.h"
#include "compare/shift_search.h"
#include "compare/shift_search_reference.h"
#include "compare/short_pair_lanes.h"
#include "search_test_support.h"
#include "track_fixtures.h"
#include "wide_kernel_emulation.h"

namespace {

const float nan_value = std::numeric_limits<float>::quiet_NaN();
const float inf_value = std::numeric_limits<float>::infinity();

// Values that tie (small integers, quarters), wide reals, constants (a deviation of 0),
// small integers with NaN, infinities and values near the float limit, or tiny values
// beside whole numbers whose squares lie halfway between two floats (4097^2 =
// 16785409): style 2's sum of a tiny square and such a square rounds to the odd whole
// number in double, and only then to a float.
std::vector<float> random_values(std::mt19937& rng, int length, int kind) {
    std::uniform_int_distribution<int> small(-3, 3), percent(0, 99);
    std::uniform_real_distribution<float> real(-50.0f, 50.0f);
    std::vector<float> v;
    const float constant = static_cast<float>(small(rng));
    for (int k = 0; k < length; ++k) {
        switch (kind) {
            case 0: v.push_back(static_cast<float>(small(rng))); break;
            case 1: v.push_back(static_cast<float>(small(rng)) * 0.25f); break;
            case 2: v.push_back(real(rng)); break;
            case 3: v.push_back(constant); break;
            case 5: {
                const float tiny_or_midpoint[] = {0.0f, 1e-20f, 1e-19f, 4097.0f, 8193.0f, 2049.0f, 1.0f};
                v.push_back(tiny_or_midpoint[percent(rng) % 7]);
                break;
            }
            default: {
                const int r = percent(rng);
                v.push_back(r < 2 ? nan_value : r < 4 ? inf_value : r < 5 ? -inf_value : r < 7 ? 3e38f
                                                                           : static_cast<float>(small(rng)));
            }
        }
    }
    return v;
}

// Mostly lane lengths, some just past them, a few empty.
int random_length(std::mt19937& rng, int typical) {
    std::uniform_int_distribution<int> percent(0, 99);
    const int r = percent(rng);
    if (r < 5) return std::uniform_int_distribution<int>(0, 2)(rng);
    if (r < 10) return std::uniform_int_distribution<int>(SHORT_LANE_LONGEST - 2, SHORT_LANE_LONGEST + 3)(rng);
    return std::uniform_int_distribution<int>(typical / 2, typical)(rng);
}

// A pool of short sequences and every ordered pair of them, the same one twice included.
struct ShortPool {
    SequencePools pools;
    std::vector<SequencePair> pairs;

    ShortPool(std::mt19937& rng, int sequences, int N, int typical, int kind) : pools(N) {
        std::uniform_int_distribution<int> percent(0, 99);
        for (int x = 0; x < sequences; ++x) {
            std::vector<Track> ts;
            for (int t = 0; t < N; ++t) {
                ts.push_back(track_of(random_values(rng, random_length(rng, typical), kind)));
                if (percent(rng) < 8) ts.back().active = 0;
            }
            pools.add(ts);
        }
        for (int a = 0; a < sequences; ++a) {
            for (int b = 0; b < sequences; ++b) pairs.push_back({a, b});
        }
    }
};

void expect_same(const ScoreEntry& got, const ScoreEntry& expected, const std::string& where) {
    ASSERT_TRUE(same_bits(got.score, expected.score)) << where << ": " << got.score << " vs " << expected.score;
    ASSERT_EQ(got.shift, expected.shift) << where;
    ASSERT_EQ(got.mirrored, expected.mirrored) << where;
}

// Every target's many-pair search against the plain search, pair by pair, over pools
// whose pairs mix lane pairs with pairs too long for the lanes and pairs whose shifts
// reach past them (minCommon < 0).
TEST(ShortPairLanes, EveryTargetMatchesThePlainSearchPairByPair) {
    TargetGuard guard;
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 5), track_count(1, 3), percent(0, 99), typical(3, 64);
    const std::vector<float> least_overlaps = {0.2f, 0.0f, 0.5f, 1.0f, 0.75f, -0.3f, nan_value};
    for (int round = 0; round < 40; ++round) {
        ShortPool p(rng, 1 + percent(rng) % 9, track_count(rng), typical(rng), kind(rng));
        const SearchViews views(p.pools);
        const float minCommon = least_overlaps[round % least_overlaps.size()];
        for (int style = -1; style <= 3; ++style) {
            const int norm = percent(rng) % 5;
            const int mirroring = percent(rng) < 50;
            std::vector<ScoreEntry> expected(p.pairs.size());
            for (size_t k = 0; k < p.pairs.size(); ++k) {
                bestScore_reference(p.pools.sequences.data(), p.pools.tracks.data(), p.pools.mirror.data(),
                                    &expected[k], p.pairs[k].first, p.pairs[k].second, minCommon, mirroring,
                                    norm, style);
            }
            for (const InstructionSet* target : runnable_instruction_sets()) {
                set_search_instruction_set(*target);
                std::vector<ScoreEntry> got(p.pairs.size(), ScoreEntry{1.0f, 99, 7});
                bestScores(views.data, {minCommon, mirroring, norm, style}, p.pairs.data(),
                           static_cast<int>(p.pairs.size()), got.data());
                for (size_t k = 0; k < p.pairs.size(); ++k) {
                    expect_same(got[k], expected[k],
                                std::string(target->name) + " seed " + std::to_string(seed) +
                                    " round " + std::to_string(round) + " style " + std::to_string(style) +
                                    " pair " + std::to_string(k));
                }
            }
        }
    }
}

// Rows as the fill and the line update hand them over: one sequence against many of one
// length, first or second, so that every vector of lanes fills and every lane shares
// the span of positions inside every overlap; lengths below, at and past each target's
// lane count (the transposition's last partial block) and the lanes' longest.
TEST(ShortPairLanes, RowsOfOneLengthMatchThePlainSearch) {
    TargetGuard guard;
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 5), percent(0, 99);
    for (int length : {1, 2, 3, 4, 5, 8, 9, 15, 16, 17, 31, 33, 63, SHORT_LANE_LONGEST}) {
        const int N = 1 + percent(rng) % 2;
        const int values_kind = kind(rng);
        SequencePools pools(N);
        constexpr int SEQUENCES = 40;
        for (int x = 0; x < SEQUENCES; ++x) {
            std::vector<Track> ts;
            for (int t = 0; t < N; ++t) ts.push_back(track_of(random_values(rng, length, values_kind)));
            pools.add(ts);
        }
        const SearchViews views(pools);
        std::vector<SequencePair> pairs;
        for (int x = 1; x < SEQUENCES; ++x) pairs.push_back({0, x});
        for (int x = 1; x < SEQUENCES; ++x) pairs.push_back({x, 0});
        for (int style = 0; style <= 3; ++style) {
            for (const float minCommon : {0.2f, 0.0f}) {
                const int norm = percent(rng) % 4;
                const int mirroring = percent(rng) < 50;
                std::vector<ScoreEntry> expected(pairs.size());
                for (size_t k = 0; k < pairs.size(); ++k) {
                    bestScore_reference(pools.sequences.data(), pools.tracks.data(), pools.mirror.data(),
                                        &expected[k], pairs[k].first, pairs[k].second, minCommon, mirroring, norm,
                                        style);
                }
                for (const InstructionSet* target : runnable_instruction_sets()) {
                    set_search_instruction_set(*target);
                    std::vector<ScoreEntry> got(pairs.size(), ScoreEntry{1.0f, 99, 7});
                    bestScores(views.data, {minCommon, mirroring, norm, style}, pairs.data(),
                               static_cast<int>(pairs.size()), got.data());
                    for (size_t k = 0; k < pairs.size(); ++k) {
                        expect_same(got[k], expected[k],
                                    std::string(target->name) + " seed " + std::to_string(seed) + " length " +
                                        std::to_string(length) + " style " + std::to_string(style) + " pair " +
                                        std::to_string(k));
                    }
                }
            }
        }
    }
}

// Style 2 adds each square to the running sum in double and rounds the sum back to a
// float, so the sum is rounded twice. After a sum far below it, the square of a value
// of at most 13 significant bits can lie exactly on the midpoint of two floats
// (4097^2 = 2^24 + 8193): the double keeps the midpoint, which the float rounds to even,
// where the exact sum rounded once would go up. Every target must round as the plain
// search does. Each pair has one admissible shift: its whole overlap.
TEST(ShortPairLanes, SquaresOnAMidpointAfterATinySumRoundAsThePlainSearch) {
    TargetGuard guard;
    struct Case {
        float tiny, square_root;
    };
    const Case cases[] = {{0x1p-15f, 4097.0f},         {0x1p-20f, 4099.0f},
                          {0x1p-16f, -5791.0f},        {0x1p-56f, 0x1.001p-28f},
                          {0x1p-40f, 1.0f + 0x1p-12f}, {0x1p-3f, 0x1p20f * 4101.0f},
                          {0x1p-70f, -0x1p-20f * 4103.0f}, {0x1p-16f, 4113.0f}};
    constexpr int LENGTH = 16;
    SequencePools pools(1);
    pools.add({track_of(std::vector<float>(LENGTH, 0.0f))});
    std::vector<SequencePair> pairs;
    for (const Case& c : cases) {
        const float square = c.tiny * c.tiny;
        const double wide = c.square_root;
        ASSERT_NE(std::fma(c.square_root, c.square_root, square),
                  static_cast<float>(static_cast<double>(square) + wide * wide))
            << c.square_root << " is no case of two roundings";
        std::vector<float> values(LENGTH, 0.0f);
        const int at = static_cast<int>(pairs.size() / 2) % (LENGTH - 1);
        values[at] = c.tiny;
        values[at + 1] = c.square_root;
        const int sequence = static_cast<int>(pools.sequences.size());
        pools.add({track_of(values)});
        pairs.push_back({sequence, 0});
        pairs.push_back({0, sequence});
    }
    const SearchViews views(pools);
    std::vector<ScoreEntry> expected(pairs.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
        bestScore_reference(pools.sequences.data(), pools.tracks.data(), pools.mirror.data(), &expected[k],
                            pairs[k].first, pairs[k].second, 1.0f, 0, 0, 2);
    }
    for (const InstructionSet* target : runnable_instruction_sets()) {
        set_search_instruction_set(*target);
        std::vector<ScoreEntry> got(pairs.size(), ScoreEntry{1.0f, 99, 7});
        bestScores(views.data, {1.0f, 0, 0, 2}, pairs.data(), static_cast<int>(pairs.size()), got.data());
        for (size_t k = 0; k < pairs.size(); ++k) {
            expect_same(got[k], expected[k], std::string(target->name) + " pair " + std::to_string(k));
        }
    }
}

// The sixteen-lane code, built with generic vectors, lane by lane against the plain
// search; lanes it leaves out must be the ones holding values that are not finite.
TEST(ShortPairLanes, SixteenLanesMatchThePlainSearchWhereverTheyWrite) {
    const unsigned seed = printed_seed();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> kind(0, 5), track_count(1, 3), percent(0, 99), typical(1, SHORT_LANE_LONGEST);
    for (int round = 0; round < 60; ++round) {
        const int N = track_count(rng);
        const int values_kind = kind(rng);
        ShortPool p(rng, 17, N, typical(rng), values_kind);
        const SearchViews views(p.pools);
        const float minCommon = round % 3 == 0 ? 0.0f : 0.2f;
        for (int style = 0; style <= 3; ++style) {
            ShortPairLanes lanes;
            lanes.ntracks = N;
            lanes.usemirroring = percent(rng) < 50;
            const int norm = percent(rng) % 4;
            // Random pairs, or every lane with one first sequence (a row of the fill) or one
            // second sequence, which the lane search copies once for all lanes.
            const int layout = round % 3;
            const int shared = percent(rng) % 17;
            std::vector<SequencePair> chosen;
            for (const SequencePair& pair : p.pairs) {
                if (lanes.lanes == 16) break;
                if ((layout == 1 && pair.first != shared) || (layout == 2 && pair.second != shared)) continue;
                const SearchTrack* first = &views.direct[pair.first * N];
                const SearchTrack* second = &views.direct[pair.second * N];
                bool fits = true;
                for (int t = 0; t < N; ++t) {
                    fits = fits && first[t].length <= SHORT_LANE_LONGEST && second[t].length <= SHORT_LANE_LONGEST;
                }
                if (!fits || (layout == 0 && percent(rng) < 70)) continue;
                const int l = lanes.lanes++;
                lanes.first[l] = first;
                lanes.second[l] = second;
                lanes.second_mirrored[l] = &views.mirrored[pair.second * N];
                lanes.range[l] = admissible_shifts(first[0].length, second[0].length, minCommon);
                chosen.push_back(pair);
            }
            std::vector<ScoreEntry> got(16, ScoreEntry{1.0f, 99, 7});
            const uint32_t written = short_lane_search_wide_emulated(lanes, norm, style, got.data());
            for (int l = 0; l < lanes.lanes; ++l) {
                const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) +
                                          " style " + std::to_string(style) + " lane " + std::to_string(l);
                if (!(written >> l & 1u)) {
                    EXPECT_TRUE(values_kind == 4 && (style == 0 || style == 3)) << where << " left out";
                    continue;
                }
                ScoreEntry expected{};
                bestScore_reference(p.pools.sequences.data(), p.pools.tracks.data(), p.pools.mirror.data(),
                                    &expected, chosen[l].first, chosen[l].second, minCommon, lanes.usemirroring,
                                    norm, style);
                expect_same(got[l], expected, where);
            }
        }
    }
}

}  // namespace

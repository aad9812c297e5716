/*
 * Pins down the best-shift search: which shifts two lengths admit, which score, shift and mirrored
 * flag come out, and how ties are settled. The tables go through search(), which feeds a
 * SequencePools fixture to bestScore_reference; the track and sequence scores are also checked
 * directly where the summing matters. A higher score wins, then the shift nearer 0; at equal
 * distance the negative shift is kept, and at the same shift the direct copy. The randomised test
 * compares the clamped search with a scan of a wider range and prints its seed so that a failure
 * can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "compare/shift_range.h"
#include "compare/shift_search.h"
#include "compare/shift_search_reference.h"
#include "compare/similarity.h"
#include "track_fixtures.h"

namespace {

const float nan_value = std::numeric_limits<float>::quiet_NaN();
const float inf_value = std::numeric_limits<float>::infinity();

struct ShiftRangeCase {
    int lenA, lenB;
    float minCommon;
    int first, last;  // first > last: no shift admissible
};

TEST(ShiftRange, TableOfLengthsAndLeastOverlaps) {
    // With L = minCommon times the shorter length, the range holds the whole shifts from L - lenA
    // to lenB - L. Lengths 11 and 30 at 0.2 give L = 2.2, so -8.8 ... 27.8 becomes -8 ... 27. L
    // may exceed the shorter length: 3 and 10 at 2.0 give L = 6 and still admit 3 and 4. An empty
    // track makes L = 0 even at 1e30, but 0 times infinity is NaN, which admits nothing.
    const std::vector<ShiftRangeCase> cases = {
        {10, 20, 0.2f, -8, 18},  {5, 5, 0.2f, -4, 4},     {11, 30, 0.2f, -8, 27},
        {3, 5, 1.0f, 0, 2},      {4, 4, 0.8f, 0, 0},      {4, 4, 1.5f, 1, 0},
        {3, 10, 2.0f, 3, 4},     {3, 4, 0.0f, -3, 4},     {0, 7, 0.2f, 0, 7},
        {7, 0, 0.2f, -7, 0},     {0, 0, 0.2f, 0, 0},      {5, 5, -1.0f, -10, 10},
        // extremes: clamped where every score repeats, or nothing admissible
        {5, 5, -300.0f, -1025, 1025}, {5, 5, -1e30f, -1025, 1025},
        {5, 5, -inf_value, -1025, 1025}, {1024, 1024, -0.5f, -1025, 1025},
        {5, 5, 1e30f, 1, 0},     {5, 5, inf_value, 1, 0},  {5, 5, nan_value, 1, 0},
        {0, 5, inf_value, 1, 0}, {0, 5, 1e30f, 0, 5},     {0, 5, -1e30f, 0, 5},
        {1024, 1024, 0.0f, -1024, 1024},
    };
    for (const ShiftRangeCase& c : cases) {
        const ShiftRange r = admissible_shifts(c.lenA, c.lenB, c.minCommon);
        // An empty range has no fixed form: only first > last is required, not the exact pair in
        // the table.
        if (c.first > c.last) {
            EXPECT_GT(r.first, r.last) << c.lenA << " " << c.lenB << " " << c.minCommon;
        } else {
            EXPECT_EQ(r.first, c.first) << c.lenA << " " << c.lenB << " " << c.minCommon;
            EXPECT_EQ(r.last, c.last) << c.lenA << " " << c.lenB << " " << c.minCommon;
        }
    }
}

ScoreEntry search(const SequencePools& p, int a, int b, float minCommon, int usemirroring,
                  int normType, int scoreType) {
    // Values that no case expects, so a field the search leaves unwritten shows up in the
    // comparison.
    ScoreEntry out{12345.0f, 77, 9};
    // Without mirroring the mirror pool is passed as null, so such a search has to manage without
    // it.
    bestScore_reference(p.sequences.data(), p.tracks.data(), usemirroring ? p.mirror.data() : nullptr,
                        &out, a, b, minCommon, usemirroring, normType, scoreType);
    return out;
}

struct SearchCase {
    const char* what;
    std::vector<float> a, b;
    float minCommon;
    int usemirroring, normType, scoreType;
    float score;
    int shift, mirrored;
};

TEST(BestShiftSearch, TableOfOneTrackSearches) {
    // In the case with five values the shifts run from -1 to 5. Shift 3 meets the 0, while -1 and
    // 5 meet nothing, so all three score 0 and -1 is the nearest. In the NaN case L = 0.2 admits
    // only -1 and 0; shift 0 multiplies by NaN, which leaves the 1 at shift -1.
    const std::vector<SearchCase> cases = {
        {"identical tracks meet at 0", {1, 2, 3}, {1, 2, 3}, 0.2f, 0, 0, 1, 0, 0, 0},
        {"shifted copy", {1, 2, 3, 0}, {0, 1, 2, 3}, 0.5f, 0, 0, 1, 0, 1, 0},
        {"equal best at -2 and 2: -2", {1, 0, -1}, {-1, 0, 1}, 0.2f, 0, 0, 0, 1, -2, 0},
        {"equal best at -1, 3 and 5: -1", {1}, {-1, -1, -1, 0, -1}, 0.0f, 0, 0, 0, 0, -1, 0},
        {"nearer positive beats farther negative", {-1, -1, -1}, {1}, 0.0f, 0, 0, 0, 0, 1, 0},
        {"no admissible shift", {1, 2, 3, 4}, {1, 2, 3, 4}, 1.5f, 0, 0, 1, SENTINEL_SCORE, 0, 0},
        {"style outside 0 ... 3", {1, 2}, {1, 2}, 0.2f, 1, 0, 5, SENTINEL_SCORE, 0, 0},
        {"style 3 too short everywhere", {1, 2}, {1}, 0.2f, 0, 0, 3, SENTINEL_SCORE, 0, 0},
        {"style 2 touching shifts never win", {1}, {1}, 0.0f, 0, 0, 2, 0, 0, 0},
        {"NaN never wins", {nan_value, 1}, {1}, 0.2f, 0, 0, 0, 1, -1, 0},
        {"palindrome: direct beats equal mirrored", {1, 2}, {1, 2, 1}, 0.2f, 1, 0, 0, 5, 0, 0},
        {"mirrored higher", {1, 2, 3}, {3, 2, 1}, 0.2f, 1, 0, 1, 0, 0, 1},
        {"empty first track", {}, {1, 2}, 0.2f, 0, 0, 1, -5, 0, 0},
    };
    for (const SearchCase& c : cases) {
        SequencePools p(1);
        const int a = p.add_values({c.a});
        const int b = p.add_values({c.b});
        const ScoreEntry e = search(p, a, b, c.minCommon, c.usemirroring, c.normType, c.scoreType);
        // Compared by bits, because EXPECT_EQ would accept -0 where the table means +0.
        EXPECT_TRUE(same_bits(e.score, c.score)) << c.what << ": score " << e.score;
        EXPECT_EQ(e.shift, c.shift) << c.what;
        EXPECT_EQ(e.mirrored, c.mirrored) << c.what;
    }
}

TEST(BestShiftSearch, SequenceScoreSumsFromPlusZero) {
    // Style 1 of identical tracks is -0; the sum 0 + (-0) is +0.
    SequencePools p(1);
    const int a = p.add_values({{1, 2, 3}});
    const int b = p.add_values({{1, 2, 3}});
    EXPECT_EQ(bits_of(calcTrkScore(p.tracks[0], p.tracks[1], 0, 3, 1)), bits_of(-0.0f));
    EXPECT_EQ(bits_of(calcSeqScore(p.sequences.data(), p.tracks.data(), p.tracks.data(), a, b, 0, 3, 1)),
              0u);
    EXPECT_EQ(bits_of(search(p, a, b, 0.2f, 0, 3, 1).score), 0u);
}

TEST(BestShiftSearch, TrackScoresAddInTrackOrderOverActivePairs) {
    SequencePools p(3);
    const int a = p.add_values({{1, 2, 3}, {1, 1}, {2}});
    const int b = p.add_values({{1, 2, 3}, {1, 1, 1, 1, 1}, {2}});
    const Sequence* seqs = p.sequences.data();
    const Track* t = p.tracks.data();
    // At shift 2 the second pair overlaps in 2 positions, the third not at all: both
    // are scored by their style all the same.
    const float expected = (0.0f + calcTrkScore(t[0], t[3], 2, 0, 0)) + calcTrkScore(t[1], t[4], 2, 0, 0);
    // At shift 2 the first pair has only 1 * 3 left and the second has 1 * 1 twice, hence 3 + 2.
    // The expected sum is built in track order because float addition in another order may round
    // differently.
    EXPECT_EQ(calcSeqScore(seqs, t, t, a, b, 2, 0, 0), expected);
    EXPECT_EQ(expected, 3.0f + 2.0f);
    // Tracks lie sequence after sequence, three to each here, so index 4 is the second track of b.
    // One inactive side is enough to drop the pair.
    p.tracks[4].active = 0;  // the second pair drops out
    EXPECT_EQ(calcSeqScore(seqs, t, t, a, b, 2, 0, 0), 3.0f);
    for (Track& track : p.tracks) track.active = 0;
    // Index 3 is the first track of b; its partner at index 0 stays inactive, so the sum has no
    // terms and remains +0.
    p.tracks[3].active = 1;  // no pair with both tracks active
    EXPECT_EQ(bits_of(calcSeqScore(seqs, t, t, a, b, 2, 0, 0)), 0u);
    // Every score 0: the admissible shift nearest 0 wins.
    const ScoreEntry e = search(p, a, b, 0.2f, 1, 3, 1);
    EXPECT_EQ(e.score, 0.0f);
    EXPECT_EQ(e.shift, 0);
    EXPECT_EQ(e.mirrored, 0);
    // Having no admissible shift gives the sentinel, unlike admissible shifts without an active
    // pair, which score 0.
    const ScoreEntry far = search(p, a, b, 2.0f, 0, 3, 1);  // lengths 3 and 3: L = 6, none
    EXPECT_EQ(far.score, SENTINEL_SCORE);
}

TEST(BestShiftSearch, MirroredCopiesPlacedByHand) {
    SequencePools p(1);
    const int a = p.add_values({{1, 2, 3, 4}});
    const int b = p.add_values({{9, 9, 9, 9}});
    struct Case {
        std::vector<float> direct, mirror;
        float score;
        int shift, mirrored;
    };
    // In the first case shift -2 puts the 3 and 4 of a on the direct 3 and 4: 9 + 16 = 25. The
    // mirrored copy holds them one place later and so reaches 25 at -1. In the last case the
    // direct copy gives at most 4 * 1, the mirrored one 4 * 5 = 20.
    const std::vector<Case> cases = {
        // 25 direct at -2, then 25 mirrored at -1: equal and nearer 0, it replaces
        {{3, 4, 0, 0}, {0, 3, 4, 0}, 25, -1, 1},
        // equal at the same shift both ways: the direct one stays
        {{3, 4, 0, 0}, {3, 4, 0, 0}, 25, -2, 0},
        // 16 direct at -3, 16 mirrored at -2
        {{4, 0, 0, 0}, {0, 4, 0, 0}, 16, -2, 1},
        // mirrored strictly higher at a farther shift
        {{0, 0, 1, 0}, {5, 0, 0, 0}, 20, -3, 1},
    };
    for (const Case& c : cases) {
        // Both copies are replaced by hand, so the mirror here need not be the reverse of the
        // track.
        p.tracks[b] = track_of(c.direct);
        p.mirror[b] = track_of(c.mirror);
        const ScoreEntry e = search(p, a, b, 0.2f, 1, 0, 0);
        EXPECT_EQ(e.score, c.score);
        EXPECT_EQ(e.shift, c.shift);
        EXPECT_EQ(e.mirrored, c.mirrored);
        EXPECT_EQ(search(p, a, b, 0.2f, 0, 0, 0).mirrored, 0);  // mirror pool not read
    }
}

TEST(BestShiftSearch, NoTracksScoresZeroAtShiftZeroWithoutReadingThePools) {
    SequencePools p(0);
    const int a = p.add({});
    const int b = p.add({});
    ScoreEntry out{1.0f, 5, 1};
    // With no tracks there is no first track to take lengths from, so the result must be the empty
    // sum at shift 0.
    bestScore_reference(p.sequences.data(), nullptr, nullptr, &out, a, b, 0.2f, 1, 3, 1);
    EXPECT_EQ(bits_of(out.score), 0u);
    EXPECT_EQ(out.shift, 0);
    EXPECT_EQ(out.mirrored, 0);
    // bestScore owes the same answer, even with a least overlap that would otherwise widen the
    // range to its bounds.
    out = bestScore(SearchTracks::of_records(p.sequences.data(), nullptr, nullptr), {-1e30f, 1, 3, 1}, a, b);
    EXPECT_EQ(bits_of(out.score), 0u);
    EXPECT_EQ(out.shift, 0);
}

// Beyond +-1025 every track pair lies apart, so the clamped search finds what a scan
// over a much wider range finds: first tracks of a few values with second tracks of
// up to 1024, whose scores keep changing up to the bound.
TEST(BestShiftSearch, ClampedRangeFindsWhatTheUnboundedOneFinds) {
    const unsigned seed = std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(-2, 2);
    auto values = [&](int n) {
        std::vector<float> v;
        for (int k = 0; k < n; ++k) v.push_back(static_cast<float>(value(rng)));
        return v;
    };
    for (int round = 0; round < 3; ++round) {
        SequencePools p(2);
        // Lengths 3 and 5 of the first tracks set the range: even minCommon -500 gives L = -1500,
        // so all three least overlaps are clamped at both ends.
        const int a = p.add_values({values(3), values(1024)});
        const int b = p.add_values({values(5), values(round == 0 ? 1024 : 7)});
        for (int style = 0; style <= 3; ++style) {
            for (const float minCommon : {-1e30f, -inf_value, -500.0f}) {
                const ScoreEntry e = search(p, a, b, minCommon, 1, 3, style);
                // The bound cannot be 1024: a second track of 1024 values still touches its
                // partner at that shift, where style 2 gives the sentinel, and lies apart only
                // from 1025 on, where it gives 0.
                const ScoreEntry wide = scan_shifts_reference(p.sequences.data(), p.tracks.data(),
                                                              p.mirror.data(), a, b, -2100, 2100, 1, 3, style);
                EXPECT_TRUE(same_bits(e.score, wide.score)) << "seed " << seed << " style " << style;
                EXPECT_EQ(e.shift, wide.shift) << "seed " << seed << " style " << style;
                EXPECT_EQ(e.mirrored, wide.mirrored) << "seed " << seed << " style " << style;
            }
        }
    }
    // Tracks that lie apart at every far shift, with the far shifts scoring best: the
    // winner is the bound nearest 0 on the side found first.
    SequencePools p(1);
    const int a = p.add_values({{1}});
    const int b = p.add_values({{-1}});
    // At -1 and 1 the single values already miss each other, so both shifts score 0, and the tie
    // at equal distance goes to -1.
    const ScoreEntry e = search(p, a, b, -1e30f, 0, 0, 0);  // 0 apart, -1 at shift 0
    EXPECT_EQ(e.score, 0.0f);
    EXPECT_EQ(e.shift, -1);
    const ScoreEntry wide =
        scan_shifts_reference(p.sequences.data(), p.tracks.data(), nullptr, a, b, -40000, 40000, 0, 0, 0);
    EXPECT_EQ(wide.shift, -1);
}

}  // namespace

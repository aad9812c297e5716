// Style 2's step, sum' = float(double(sum) + double(d) * double(d)), and the one fused
// multiply-add in single precision the AVX-512 lanes use for it where a guard holds
// (short_lane_body.inc, fused_square_step, where the argument is written out).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace {

float widened_step(float sum, float d) {
    const double wide = d;
    return static_cast<float>(static_cast<double>(sum) + wide * wide);
}

// Where the lanes take the fused step: every lane's sum +0 or at least the square
// (rounded to float) times 2^-24.
bool fused_step_holds(float sum, float d) { return sum == 0.0f || sum * 0x1p24f >= d * d; }

// The two roundings differ only if, for d = m * 2^t (m odd, below 2^24), m * m lies
// within 2^(K - 29) of a nonzero multiple of 2^K, without being one, for some K.
TEST(FusedSquareStep, NoSquareComesNearAMidpoint) {
    int64_t near = 0;
    for (uint64_t m = 1; m < (uint64_t{1} << 24); m += 2) {
        const uint64_t square = m * m;
        for (int K = 29; K <= 48; ++K) {
            const uint64_t multiple = uint64_t{1} << K;
            const uint64_t reach = uint64_t{1} << (K - 29);
            const uint64_t below = square & (multiple - 1);  // above the multiple below
            if (below == 0) continue;
            const bool above_one = (square >> K) >= 1 && below <= reach;
            const bool under_next = multiple - below <= reach;
            if (above_one || under_next) ++near;
        }
    }
    EXPECT_EQ(near, 0);
}

// The claim itself on sums and differences where the double's rounding is in play:
// squares 2^70 ... 2^-60 times the sum, subnormal and huge values, and whole numbers;
// wherever the guard holds, the fused step gives the widened step's bits.
TEST(FusedSquareStep, MatchesTheWidenedStepWhereverItIsTaken) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-150, 127), gap(-70, 60), small(0, 4095);
    const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity()};
    for (float sum : specials) {
        for (float d : specials) {
            if (!fused_step_holds(sum, d)) continue;
            EXPECT_EQ(std::fma(d, d, sum), widened_step(sum, d)) << sum << " " << d;
            EXPECT_EQ(std::fma(-d, -d, sum), widened_step(sum, -d)) << sum << " " << d;
        }
    }
    int taken = 0;
    for (int k = 0; k < 4000000; ++k) {
        float sum, d;
        if (k % 4 == 0) {
            sum = static_cast<float>(small(rng) * small(rng));
            d = static_cast<float>(small(rng) - 2048) * 0.25f;
        } else {
            const int e = exponent(rng);
            sum = std::ldexp(mantissa(rng), e);
            d = std::ldexp(mantissa(rng), (e - gap(rng)) / 2);
            if (k % 4 == 1) d = -d;
        }
        if (!fused_step_holds(sum, d)) continue;
        ++taken;
        const float fused = std::fma(d, d, sum);
        const float widened = widened_step(sum, d);
        ASSERT_EQ(std::signbit(fused), std::signbit(widened)) << sum << " " << d;
        ASSERT_TRUE(fused == widened || (std::isnan(fused) && std::isnan(widened))) << sum << " " << d;
    }
    EXPECT_GT(taken, 2000000);
}

// A tiny sum before a square that lies halfway between two floats: the double rounds
// to the midpoint 16785409 and then to even, 16785408; the single rounding gives
// 16785410. The guard sends such steps to the widened form.
TEST(FusedSquareStep, TinySumBeforeASquareOnAMidpoint) {
    for (float sum : {1e-30f, 0x1p-149f}) {
        EXPECT_EQ(widened_step(sum, 4097.0f), 16785408.0f);
        EXPECT_EQ(std::fma(4097.0f, 4097.0f, sum), 16785410.0f);
        EXPECT_FALSE(fused_step_holds(sum, 4097.0f));
    }
}

}  // namespace

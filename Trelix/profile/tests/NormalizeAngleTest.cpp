/*
 * Checks the reduction of an angle to one turn under two options: allowing negative results, and
 * keeping a full turn instead of folding it to zero. A table fixes exact results, a slow
 * subtracting loop is the reference for moderate angles, and huge angles are checked for range
 * alone. Results very close to a quarter turn are snapped onto it, which the comparisons have to
 * allow for.
 */
#include "profile/NormalizeAngle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

struct AngleCase {
    double angle;
    bool allowNegative;
    bool keepFullTurn;
    double expected;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

class NormalizeAngleCases : public ::testing::TestWithParam<AngleCase> {};

TEST_P(NormalizeAngleCases, GivesExactResult) {
    const AngleCase& c = GetParam();
    EXPECT_EQ(NormalizeAngle(c.angle, c.allowNegative, c.keepFullTurn), c.expected)
        << "angle " << c.angle << " allowNegative " << c.allowNegative << " keepFullTurn " << c.keepFullTurn;
}

// -1e-7 counts as a full turn after snapping: it gives 0 when full turns are folded and kTwoPi
// when they are kept. 3.141593 is about 3.5e-7 from pi and snaps, while pi + 2e-6 is too far and
// stays. NaN and the infinities give 0 whatever the flags in these rows.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeAngleCases,
    ::testing::Values(AngleCase{7.0, false, false, 7.0 - kTwoPi},
                      AngleCase{7.0, false, false, 0.7168146928204138},
                      AngleCase{-kHalfPi, false, false, 4.71238898038469},
                      AngleCase{-kHalfPi, true, false, -1.5707963267948966},
                      AngleCase{kTwoPi, false, false, 0.0}, AngleCase{kTwoPi, false, true, 6.283185307179586},
                      AngleCase{2.0 * kTwoPi, false, false, 0.0}, AngleCase{-1e-7, false, false, 0.0},
                      AngleCase{-1e-7, false, true, kTwoPi}, AngleCase{1e-7, false, false, 0.0},
                      AngleCase{3.141593, false, false, kPi}, AngleCase{-kTwoPi, true, false, 0.0},
                      AngleCase{-kTwoPi, true, true, -kTwoPi},
                      AngleCase{kPi + 2e-6, false, false, kPi + 2e-6}, AngleCase{-kPi, true, false, -kPi},
                      AngleCase{-3.0 * kPi, true, false, -kPi}, AngleCase{std::nan(""), false, false, 0.0},
                      AngleCase{kInf, true, true, 0.0}, AngleCase{-kInf, false, false, 0.0}));

// Reference: one turn at a time, as long as that ends.
double TurnByTurn(double angle, bool allowNegative) {
    // The strict comparison leaves exactly one turn alone, which matches keepFullTurn. At 1e20
    // neighbouring doubles are thousands apart, so subtracting a turn would change nothing and the
    // loop would not end.
    while (angle > kTwoPi) {
        angle -= kTwoPi;
    }
    while (angle < (allowNegative ? -kTwoPi : 0.0)) {
        angle += kTwoPi;
    }
    return angle;
}

TEST(NormalizeAngle, OrdinaryAnglesKeepTurnByTurnResults) {
    std::mt19937_64 rng(7);
    // Up to about 796 turns either way, few enough for the reference loop.
    std::uniform_real_distribution<double> angles(-5000.0, 5000.0);
    for (int i = 0; i < 2000; ++i) {
        const double a = angles(rng);
        const double reduced = TurnByTurn(a, false);
        // Full turns are kept because the reference keeps them. Apart from the snap, the result
        // must equal repeated subtraction bit for bit, including its accumulated rounding.
        const double result = NormalizeAngle(a, false, true);
        // Either unchanged by the snap or moved onto a quarter turn less than 1e-6 away.
        if (result != reduced) {
            EXPECT_LT(std::fabs(result - reduced), kQuarterTurnSnap) << a;
            EXPECT_TRUE(result == 0.0 || result == kHalfPi || result == kPi || result == kThreeHalfPi ||
                        result == kTwoPi)
                << a;
        }
    }
}

TEST(NormalizeAngle, HugeAnglesEndInRange) {
    for (double a : {1e20, -1e20, 1e300, -1e300, std::numeric_limits<double>::max(), 0x1p56, -0x1p60}) {
        // Folding full turns excludes the upper bound. With both flags set, below, a whole turn of
        // either sign is a valid result.
        const double open = NormalizeAngle(a, false, false);
        EXPECT_GE(open, 0.0) << a;
        EXPECT_LT(open, kTwoPi) << a;
        const double negative = NormalizeAngle(a, true, true);
        EXPECT_GE(negative, -kTwoPi) << a;
        EXPECT_LE(negative, kTwoPi) << a;
    }
}

TEST(NormalizeAngle, ResultsStayInRangeAndKeepTheDirection) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> angles(-1e6, 1e6);
    for (int i = 0; i < 2000; ++i) {
        const double a = angles(rng);
        // The default flags behave like (false, false): never negative, and below a full turn.
        const double r = NormalizeAngle(a);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, kTwoPi);
        // Many turns of accumulated rounding plus the snap: the direction holds to about 1e-6.
        EXPECT_NEAR(std::cos(r), std::cos(a), 2e-6) << a;
        EXPECT_NEAR(std::sin(r), std::sin(a), 2e-6) << a;
        const double n = NormalizeAngle(a, true, false);
        // Both bounds are excluded, since a full turn of either sign folds to zero.
        ASSERT_GT(n, -kTwoPi);
        ASSERT_LT(n, kTwoPi);
    }
}

} // namespace

/*
 * Pins down the numeric behaviour of points and vectors where plain formulas would overflow, lose
 * small angles or round differently. Results that must match bit for bit are compared exactly,
 * while those that pass through sines, cosines or square roots get a tolerance. Random inputs come
 * from generators with fixed seeds, so a failure repeats on the next run. The tests are
 * independent of each other and share just two special values and a rotation builder.
 */
#include "profile/VectorEnt.h"

#include "profile/FormatFixed.h"
#include "profile/NormalizeAngle.h"

#include "EntityExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// NaN compares unequal even to itself, so results that should be NaN are tested with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fills the upper left 2 by 2 block and leaves the identity's last row and column, so z passes
// through. A positive angle turns counter-clockwise: a quarter turn takes (1, 0, 7) to (0, 1, 7).
gte::Matrix<3, 3, double> RotationAboutZ(double angle) {
    gte::Matrix<3, 3, double> m = gte::Matrix<3, 3, double>::Identity();
    m(0, 0) = std::cos(angle);
    m(0, 1) = -std::sin(angle);
    m(1, 0) = std::sin(angle);
    m(1, 1) = std::cos(angle);
    return m;
}

TEST(VectorEnt, DefaultIsOriginAndCoincidenceBoundIsOneUlpAbove1em10) {
    ExpectExact(VectorEnt(), VectorEnt(0, 0, 0));
    EXPECT_EQ(kCoincidentDistSq, 1.0000000000000002e-10);
    // The squared distances are about 1e-12 and 4e-10, one on each side of the bound.
    EXPECT_TRUE(PointsCoincide({1, 2, 3}, {1 + 1e-6, 2, 3}));
    EXPECT_FALSE(PointsCoincide({1, 2, 3}, {1 + 2e-5, 2, 3}));
    // Exactly 1e-5 apart: the squared distance equals the bound, and the test is strict.
    EXPECT_FALSE(PointsCoincide({0, 0, 0}, {1e-5, 0, 0}));
}

TEST(VectorEnt, SquaredDistanceAddsZFirstThenXPlusY) {
    // x^2 = 2^54 has an ulp of 4: adding 2.25 twice rounds up twice, adding 4.5 once rounds up once.
    const VectorEnt p(0x1p27, 1.5, 1.5);
    // 2^54 + 2.25 becomes 2^54 + 4, and the next 2.25 makes that 2^54 + 8. Adding y and z to each
    // other first would end at 2^54 + 4.
    EXPECT_EQ(DistanceSquared(p, VectorEnt()), 0x1p54 + 8.0);
    EXPECT_EQ(p.LengthSquared(), 0x1p54 + 8.0);
}

struct LengthCase {
    VectorEnt v;
    double expected;
};

// Squaring 1e300 overflows to infinity and squaring 1e-200 underflows to zero, so the sum of
// squares cannot be formed directly. The 3-4-5 case near 2^-1070 does the same with subnormal
// inputs.
TEST(VectorEnt, LengthIsOverflowAndUnderflowSafe) {
    const LengthCase cases[] = {
        {{3, 4, 0}, 5.0},
        {{0, 0, 0}, 0.0},
        {{-2, 0, 0}, 2.0},
        {{1e300, 1e300, 0}, 1.4142135623730951e300},
        {{1e-200, 1e-200, 0}, 1.4142135623730951e-200},
        {{3 * 0x1p-1070, 4 * 0x1p-1070, 0}, 5 * 0x1p-1070},
        {{kInf, 1, 0}, kInf},
    };
    for (const LengthCase& c : cases) {
        EXPECT_DOUBLE_EQ(c.v.Length(), c.expected) << c.v.x << " " << c.v.y;
    }
    EXPECT_TRUE(std::isnan(VectorEnt(kNaN, 0, 0).Length()));
    // NaN wins over infinity, unlike std::hypot, which returns infinity for that pair.
    EXPECT_TRUE(std::isnan(VectorEnt(1, kNaN, kInf).Length()));
    EXPECT_EQ(VectorEnt(1, 2, 3).Distance({4, 6, 3}), 5.0);
}

TEST(VectorEnt, UnitVector) {
    // A zero vector has no direction and stays zero instead of turning into NaN. The smallest
    // subnormal, 5e-324, still gets a full unit length, although its reciprocal overflows.
    ExpectExact(VectorEnt().UnitVector(), {0, 0, 0});
    ExpectExact(VectorEnt(0, 0, -7).UnitVector(), {0, 0, -1});
    ExpectExact(VectorEnt(5e-324, 0, 0).UnitVector(), {1, 0, 0});
    ExpectNear(VectorEnt(1e300, 1e300, 0).UnitVector(), {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15);
    EXPECT_TRUE(std::isnan(VectorEnt(kInf, 0, 0).UnitVector().x));
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> coord(-1e3, 1e3);
    for (int i = 0; i < 500; ++i) {
        const VectorEnt v(coord(rng), coord(rng), coord(rng));
        EXPECT_NEAR(v.UnitVector().Length(), 1.0, 1e-15);
        EXPECT_NEAR(v.UnitVector().Dot(v), v.Length(), 1e-12 * v.Length());
    }
}

TEST(VectorEnt, AngleTo) {
    EXPECT_EQ(VectorEnt(1, 0, 0).AngleTo({-1, 0, 0}), kPi);
    // A zero vector against a nonzero one counts as a right angle, and two zero vectors as no
    // angle.
    EXPECT_EQ(VectorEnt(1, 0, 0).AngleTo({0, 0, 0}), kHalfPi);
    EXPECT_EQ(VectorEnt().AngleTo({}), 0.0);
    EXPECT_DOUBLE_EQ(VectorEnt(1, 0, 0).AngleTo({0, 5, 0}), kHalfPi);
    // Nearly parallel and nearly opposite vectors keep their small angles.
    EXPECT_NEAR(VectorEnt(1, 0, 0).AngleTo({1, 1e-10, 0}), 1e-10, 1e-20);
    // The cosine of 1e-10 differs from 1 by 5e-21, which a double cannot hold, so an arc cosine of
    // the dot product would give exactly 0 or pi in these two checks.
    EXPECT_NEAR(VectorEnt(1, 0, 0).AngleTo({-1, 1e-10, 0}), kPi - 1e-10, 1e-15);
}

// The offset from the pivot turns, not the point itself: (2, 1) about (1, 1) has offset (1, 0),
// which becomes (0, 1) and lands on (1, 2). A NaN angle leaves the point as it was.
TEST(VectorEnt, RotateTurnsCounterClockwiseIgnoringZ) {
    VectorEnt p(2, 1, 0);
    p.Rotate(kHalfPi, {1, 1, 5});
    ExpectNear(p, {1, 2, 0}, 1e-15);
    EXPECT_EQ(p.z, 0.0);
    VectorEnt q(2, 1, 4);
    q.Rotate(kNaN, {1, 1, 0});
    ExpectExact(q, {2, 1, 4});
    VectorEnt r(3, 0, 0);
    r.Rotate(-kHalfPi, {});
    ExpectNear(r, {0, -3, 0}, 1e-15);
}

struct RoundCase {
    double value;
    int decimals;
    double expected;
};

// Negative decimals round to tens, hundreds and so on: 1250 to -2 gives 1300. Extreme counts must
// not produce infinity or NaN: -400 gives 0, and 300 leaves 1e10 alone although 1e310 is out of
// range.
TEST(VectorEnt, RoundsHalvesAwayFromZero) {
    const RoundCase cases[] = {
        {1.23456, 2, 1.23},   {-1.23456, 2, -1.23}, {2.5, 2, 2.5},    {2.5, 0, 3.0},     {-2.5, 0, -3.0},
        {1234.5, -2, 1200.0}, {1250.0, -2, 1300.0}, {7.0, -400, 0.0}, {1e10, 300, 1e10}, {0.125, 400, 0.125},
    };
    for (const RoundCase& c : cases) {
        VectorEnt v(c.value, 0, 0);
        v.Round(c.decimals);
        EXPECT_EQ(v.x, c.expected) << c.value << " to " << c.decimals;
    }
    VectorEnt v(1.23456, -1.23456, 2.5);
    v.Round(2);
    ExpectExact(v, {1.23, -1.23, 2.5});
}

// In doubles the sine of pi is about 1.2e-16 and the cosine of half pi about 6e-17; the exact
// comparisons demand clean integers in their place.
TEST(VectorEnt, CalcPolarXYSnapsToIntegers) {
    double x = 0, y = 0;
    VectorEnt().CalcPolarXY(1.0, kPi, x, y);
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(y, 0.0);
    VectorEnt().CalcPolarXY(1.0, kHalfPi, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 1.0);
    VectorEnt(0.5, 0, 0).CalcPolarXY(2.0, 0.0, x, y);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, 0.0);
    // One fused multiply-add: cos(a) * r + cx rounded once.
    VectorEnt(0.1, 0.2, 0).CalcPolarXY(3.3, 1.0, x, y);
    EXPECT_EQ(x, std::fma(std::cos(1.0), 3.3, 0.1));
    EXPECT_EQ(y, std::fma(std::sin(1.0), 3.3, 0.2));
}

TEST(VectorEnt, ToStringUsesFixedSixDecimals) {
    EXPECT_EQ(VectorEnt().ToString(), L"(0.000000, 0.000000, 0.000000)");
    EXPECT_EQ(VectorEnt(1, -2.5, 0).ToString(), L"(1.000000, -2.500000, 0.000000)");
    EXPECT_EQ(VectorEnt(-0.0, 1e7, -1e-7).ToString(), L"(-0.000000, 10000000.000000, -0.000000)");
    // The largest double has 309 digits before the point; the point and six decimals add 7.
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max()).size(), 309u + 7u);
    EXPECT_EQ(FormatFixed(-kInf), L"-inf");
    EXPECT_EQ(FormatFixed(kNaN), L"nan");
    EXPECT_EQ(FormatFixed(0.0000005), L"0.000000"); // the double nearest 5e-7 lies below the half
    EXPECT_EQ(FormatFixed(2.0000005), L"2.000001");
}

TEST(VectorEnt, TransformAndItsTranspose) {
    const auto identity = gte::Matrix<3, 3, double>::Identity();
    ExpectExact(VectorEnt(1, 2, 3).Transform(identity, {1, 2, 3}), {0, 0, 0});
    const auto rotation = RotationAboutZ(kHalfPi);
    ExpectNear(VectorEnt(1, 0, 7).Transform(rotation, {}), {0, 1, 7}, 1e-15);
    VectorEnt back(1, 0, 7);
    // Works in place and takes no origin, so the round trip below adds the origin back itself. For
    // a rotation the transpose is the inverse.
    back.TransformTransposed(rotation);
    ExpectNear(back, {0, -1, 7}, 1e-15);

    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> coord(-100, 100);
    for (int i = 0; i < 200; ++i) {
        const VectorEnt p(coord(rng), coord(rng), coord(rng));
        const VectorEnt origin(coord(rng), coord(rng), coord(rng));
        const auto m = RotationAboutZ(coord(rng));
        VectorEnt q = p.Transform(m, origin);
        EXPECT_NEAR(q.Length(), (p - origin).Length(), 1e-12);
        q.TransformTransposed(m);
        ExpectNear(q + origin, p, 1e-12);
    }
}

TEST(VectorEnt, MatrixStandIn) {
    const gte::Matrix<3, 3, double> zero;
    const auto identity = gte::Matrix<3, 3, double>::Identity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(zero(r, c), 0.0);
            EXPECT_EQ(identity(r, c), r == c ? 1.0 : 0.0);
        }
    }
    gte::Matrix<3, 3, double> m;
    m(1, 2) = 5.0;
    // The elements must lie row by row as plain doubles: row 1, column 2 is index 5.
    EXPECT_EQ(reinterpret_cast<const double*>(&m)[1 * 3 + 2], 5.0);
}

} // namespace

/*
 * Pins down the straight line entity: construction, comparison, copying, transforms, extents,
 * parameter and distance queries, splitting and text output. Many checks compare doubles for
 * equality, so reordering floating-point operations in the entity can fail a test even where the
 * geometry stays right. Each test builds its own lines and shares no state with the others.
 * Hand-worked cases come first for the distance queries, and a seeded random run then checks the
 * same queries against points sampled along the segment.
 */
#include "profile/LineEnt.h"

#include "profile/NormalizeAngle.h"

#include "EntityExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// An entity of another kind, so that kind checks can be exercised without the arc class.
class OtherKindEnt : public LineEnt {
public:
    // Only the reported kind differs from a plain line. With matching end points, an unequal
    // result can therefore come only from the kind check.
    int EntType() const override { return kArcEntType; }
};

TEST(LineEnt, DefaultAndCopy) {
    const LineEnt line;
    EXPECT_EQ(line.m_level, 1);
    EXPECT_EQ(line.m_color, 10);
    EXPECT_EQ(line.EntType(), kLineEntType);
    ExpectExact(line.m_startPt, {});
    ExpectExact(line.m_endPt, {});
    LineEnt marked({1, 2, 3}, {4, 5, 6}, -3, -4);
    const LineEnt copy(marked);
    EXPECT_EQ(copy.m_level, -3);
    EXPECT_EQ(copy.m_color, -4);
    ExpectExact(copy.m_endPt, {4, 5, 6});
}

TEST(LineEnt, EqualityIgnoresDirectionLevelAndColour) {
    const LineEnt a({0, 0, 0}, {1, 0, 0}, 1, 10);
    LineEnt reversed(a);
    reversed.Reverse();
    EXPECT_TRUE(a == reversed);
    EXPECT_FALSE(a != reversed);
    ExpectReverseTwiceRestores(LineEnt({1, 2, 3}, {-4, 5, 0}));
    // The start is 1e-6 off and still counts as equal, while 2e-5 below does not, so the point
    // tolerance lies between the two. Level 7 and colour 8 differ from 1 and 10 without effect.
    const LineEnt nearby({1e-6, 0, 0}, {1, 0, 0}, 7, 8);
    EXPECT_TRUE(a == nearby);
    const LineEnt apart({2e-5, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(a == apart);
    EXPECT_TRUE(a != apart);
    OtherKindEnt other;
    // The start is already the default origin, so this gives the same geometry as the first line.
    other.m_endPt = {1, 0, 0};
    EXPECT_FALSE(a == other);
    EXPECT_TRUE(a != other);
    // Sharing one end is not enough.
    EXPECT_FALSE(a == LineEnt({0, 0, 0}, {0, 1, 0}));
}

// A source of another kind is refused and leaves the target as it was. A line source hands over
// its points and colour, but the target keeps its own level: 5 stays although the source has -1.
TEST(LineEnt, CopyFrom) {
    LineEnt line({1, 1, 1}, {2, 2, 2}, 5, 6);
    const OtherKindEnt other;
    EXPECT_FALSE(line.CopyFrom(other));
    EXPECT_EQ(line.m_level, 5);
    ExpectExact(line.m_startPt, {1, 1, 1});

    const LineEnt source({7, 0, 0}, {8, 0, 0}, -1, 3);
    EXPECT_TRUE(line.CopyFrom(source));
    EXPECT_EQ(line.m_level, 5);
    EXPECT_EQ(line.m_color, 3);
    ExpectExact(line.m_startPt, {7, 0, 0});
    ExpectExact(line.m_endPt, {8, 0, 0});
}

// Unlike CopyFrom, a clone carries the level too. Moving the original afterwards shows that the
// two share no points.
TEST(LineEnt, CloneIsAnIndependentExactCopy) {
    LineEnt line({1, 2, 3}, {4, 5, 6}, -2, -9);
    const std::shared_ptr<ProfileEnt> clone = line.Clone();
    ASSERT_EQ(clone->EntType(), kLineEntType);
    const auto* copy = dynamic_cast<const LineEnt*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_level, -2);
    EXPECT_EQ(copy->m_color, -9);
    line.Translate({1, 1, 1});
    ExpectExact(copy->m_startPt, {1, 2, 3});
}

// Each transform works on the result of the one before, so the order of these steps determines the
// expected numbers.
TEST(LineEnt, TransformsMoveBothEnds) {
    LineEnt line({1, 2, 3}, {4, 5, 6});
    line.Scale(-1);
    ExpectExact(line.m_startPt, {-1, -2, -3});
    ExpectExact(line.m_endPt, {-4, -5, -6});
    line.Translate({1, 2, 3});
    ExpectExact(line.m_startPt, {0, 0, 0});
    ExpectExact(line.m_endPt, {-3, -3, -3});
    line.SetZ(2.5);
    EXPECT_EQ(line.m_startPt.z, 2.5);
    EXPECT_EQ(line.m_endPt.z, 2.5);
    // A half turn takes the end from (-3, -3) to (3, 3). The sine of the double nearest to pi is
    // not quite zero, hence the small tolerance.
    line.Rotate(kPi, {0, 0, 0});
    EXPECT_NEAR(line.m_endPt.x, 3, 1e-15);
    EXPECT_NEAR(line.m_endPt.y, 3, 1e-15);
    LineEnt rounded({1.23456, 0, 0}, {0, -2.345, 0});
    rounded.Round(2);
    ExpectExact(rounded.m_startPt, {1.23, 0, 0});
    // -2.345 must go to -2.35, away from zero, not to -2.34.
    ExpectExact(rounded.m_endPt, {0, -2.35, 0});
}

TEST(LineEnt, Extents) {
    const LineEnt line({2, 0, 0}, {1, 5, 0});
    EXPECT_EQ(line.MinX(), 1.0);
    EXPECT_EQ(line.MaxY(), 5.0);
    // The corners are built axis by axis and need not be an end of the line: x comes from the end
    // point here, y from the start.
    ExpectExact(line.MinPt(), {1, 0, 0});
    ExpectExact(line.MaxPt(), {2, 5, 0});
    // A tie takes the start point's coordinate: -0.0 and 0.0 compare equal, the start's sign wins.
    const LineEnt tie({-0.0, 0, 0}, {0.0, 0, 0});
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is read instead.
    EXPECT_TRUE(std::signbit(tie.MinX()));
    EXPECT_TRUE(std::signbit(tie.MaxX()));
}

TEST(LineEnt, LengthsAndDirections) {
    // The ends differ by (3, 4, 0), which gives length 5 and direction (0.6, 0.8).
    const LineEnt line({1, 1, 1}, {4, 5, 1});
    EXPECT_EQ(line.Length(), 5.0);
    EXPECT_EQ(line.LengthSquared(), 25.0);
    EXPECT_DOUBLE_EQ(line.StartDir().x, 0.6);
    EXPECT_DOUBLE_EQ(line.StartDir().y, 0.8);
    ExpectExact(line.EndDir(), line.StartDir());
    EXPECT_TRUE(LineEnt({0, 0, 0}, {5e-6, 0, 0}).IsDegenerate(1e-5));
    // Strict: a tolerance equal to the length is not greater than it.
    const LineEnt tiny({0, 0, 0}, {1e-5, 0, 0});
    EXPECT_FALSE(tiny.IsDegenerate(tiny.Length()));
    // nextafter gives the smallest double above the length, the first tolerance at which the line
    // counts as degenerate.
    EXPECT_TRUE(tiny.IsDegenerate(std::nextafter(tiny.Length(), 1.0)));
    EXPECT_FALSE(LineEnt({0, 0, 0}, {2e-5, 0, 0}).IsDegenerate(1e-5));
    // By the same strict rule a zero-length line is not degenerate at tolerance 0, because 0 is
    // not less than 0.
    EXPECT_FALSE(LineEnt().IsDegenerate(0.0));
}

// The parameter is not clamped, but the closest point is held to the segment. For (-3, 4, 0) on
// the line from 0 to 2 the parameter is -3 / 2 = -1.5, the closest point is the start, and the
// distance is 5.
struct ParameterCase {
    VectorEnt point;
    double parameter;
    VectorEnt closest;
    double distance;
};

TEST(LineEnt, ParameterClosestPointAndDistance) {
    const LineEnt line({0, 0, 0}, {2, 0, 0});
    const ParameterCase cases[] = {
        {{4, 0, 0}, 2.0, {2, 0, 0}, 2.0},       {{1, 1, 0}, 0.5, {1, 0, 0}, 1.0},
        {{-3, 4, 0}, -1.5, {0, 0, 0}, 5.0},     {{2, 0, 0}, 1.0, {2, 0, 0}, 0.0},
        {{0.5, 0, -2}, 0.25, {0.5, 0, 0}, 2.0},
    };
    for (const ParameterCase& c : cases) {
        EXPECT_EQ(line.CalcParameter(c.point), c.parameter);
        // No squared distance is negative, so an output that was never written shows up.
        double distSq = -1;
        ExpectExact(line.CalcClosestPoint(c.point, distSq), c.closest);
        EXPECT_EQ(distSq, c.distance * c.distance);
        EXPECT_EQ(line.CalcDistance(c.point), c.distance);
    }
    // CalcPoint does not clamp either: -0.5 of a line of length 2 lies at x = -1.
    ExpectExact(line.CalcPoint(-0.5), {-1, 0, 0});
    ExpectExact(line.CalcPoint(1.5), {3, 0, 0});
}

// A zero-length line has no direction to project on. The parameter falls back to 0 and the
// direction to the zero vector, so no division by zero reaches the caller.
TEST(LineEnt, PointLineAnswersWithItsOnlyPoint) {
    const LineEnt point({1, 2, 3}, {1, 2, 3});
    EXPECT_EQ(point.CalcParameter({5, 5, 5}), 0.0);
    double distSq = -1;
    ExpectExact(point.CalcClosestPoint({1, 2, 7}, distSq), {1, 2, 3});
    EXPECT_EQ(distSq, 16.0);
    EXPECT_EQ(point.CalcDistance({1, 2, 7}), 4.0);
    ExpectExact(point.StartDir(), {0, 0, 0});
}

TEST(LineEnt, ClosestPointProperties) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> coord(-10, 10);
    for (int i = 0; i < 500; ++i) {
        const LineEnt line({coord(rng), coord(rng), coord(rng)}, {coord(rng), coord(rng), coord(rng)});
        const VectorEnt p(coord(rng), coord(rng), coord(rng));
        double distSq = 0;
        const VectorEnt q = line.CalcClosestPoint(p, distSq);
        // Nothing on the segment is nearer than the answer.
        for (int k = 0; k <= 20; ++k) {
            // The slack of 1e-9 covers rounding when a sample falls next to the closest point.
            EXPECT_GE(DistanceSquared(p, line.CalcPoint(k / 20.0)), distSq - 1e-9);
        }
        EXPECT_NEAR(line.CalcDistance(p), std::sqrt(distSq), 1e-12);
        EXPECT_NEAR(line.CalcDistance(q), 0.0, 1e-12);
        // CalcParameter has to undo CalcPoint for a point on the line.
        const double t = line.CalcParameter(line.CalcPoint(0.3));
        EXPECT_NEAR(t, 0.3, 1e-12);
    }
}

TEST(LineEnt, SplitUsesRunningSumsAndDefaultAttributes) {
    const LineEnt line({0, 0, 0}, {3, 0, 0}, 4, 5);
    const auto pieces = line.Split(3);
    ASSERT_EQ(pieces.size(), 3u);
    // Piece ends lie at running sums of the step, not at i / count. The expected end of the last
    // piece adds the steps up in the same way to match to the last bit.
    const double step = 1.0 / 3.0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(pieces[i]->EntType(), kLineEntType);
        EXPECT_EQ(pieces[i]->m_level, 1);
        EXPECT_EQ(pieces[i]->m_color, 10);
        EXPECT_NEAR(pieces[i]->StartPt().x, i, 1e-15);
        EXPECT_NEAR(pieces[i]->EndPt().x, i + 1, 1e-15);
    }
    ExpectExact(pieces[0]->StartPt(), {0, 0, 0});
    ExpectExact(pieces[1]->StartPt(), line.CalcPoint(step));
    ExpectExact(pieces[2]->EndPt(), line.CalcPoint(step + (step + step)));
    // Consecutive pieces share their joints exactly.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        ExpectExact(pieces[i]->StartPt(), pieces[i - 1]->EndPt());
    }
    const LineEnt unit({0, 0, 0}, {1, 0, 0});
    // Ten additions of 0.1 give 0.9999999999999999, so the last piece stops just short of the
    // line's own end and is not pulled onto it.
    EXPECT_EQ(unit.Split(10).back()->EndPt().x, 0.9999999999999999);

    // A count of zero or less yields one piece covering the whole line, again with default level
    // and colour.
    for (std::int64_t count : {0, -5}) {
        const auto one = line.Split(count);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_TRUE(*one[0] == line);
        EXPECT_EQ(one[0]->m_level, 1);
        EXPECT_EQ(one[0]->m_color, 10);
    }
    // An impossible count must surface as bad_alloc, not as length_error or a wrapped size.
    EXPECT_THROW(line.Split(std::numeric_limits<std::int64_t>::max()), std::bad_alloc);
}

// The text is wide, has six decimals and no trailing newline, and leaves out level and colour.
TEST(LineEnt, ToString) {
    EXPECT_EQ(LineEnt().ToString(),
              L"Line:\n\tS: (0.000000, 0.000000, 0.000000)\n\tE: (0.000000, 0.000000, 0.000000)");
    EXPECT_EQ(LineEnt({1, -2.5, 0}, {3, 4, 5}).ToString(),
              L"Line:\n\tS: (1.000000, -2.500000, 0.000000)\n\tE: (3.000000, 4.000000, 5.000000)");
}

// StartPt and EndPt return references to the live points, so a caller that needs the old value
// after a change must copy it first.
TEST(LineEnt, StartAndEndReferencesFollowChanges) {
    LineEnt line;
    const VectorEnt& start = line.StartPt();
    const VectorEnt& end = line.EndPt();
    line.SetStartPt({9, 9, 9});
    line.SetEndPt({8, 8, 8});
    ExpectExact(start, {9, 9, 9});
    ExpectExact(end, {8, 8, 8});
}

} // namespace

/*
 * Builds elliptical arcs from bare field values and checks points, extents, facets, edits, copies
 * and text against hand-worked figures, then tests the same geometry on seeded random ellipses.
 * Angles are polar and counted from the ellipse's own major axis, so the axis angle, start angle
 * and sweep together place an arc in the world. StartPt and EndPt fill a cached point and its
 * validity flag, even on a const object, and several tests call them just to set up that state
 * before an edit. The random tests close a loop: points come from CalcPoint or ToPoints and are
 * judged by Implicit, CalcParameter or the arc's ends.
 */
#include "profile/EllipseEnt.h"

#include "EntityExpectations.h"
#include "profile/LineEnt.h"
#include "profile/NormalizeAngle.h"
#include "profile/detail/FacetWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Writes the fields directly, so nothing is normalised or refused and both cache flags stay false.
// Tests rely on this to hold values such as a negative radius or a start angle of 1e20.
EllipseEnt MakeEllipse(VectorEnt centre, double major, double minor, double axisAngle, double startAngle,
                       double sweep) {
    EllipseEnt ellipse;
    ellipse.m_center = centre;
    ellipse.m_majorRadius = major;
    ellipse.m_minorRadius = minor;
    ellipse.m_angle = axisAngle;
    ellipse.m_startAngle = startAngle;
    ellipse.m_sweepAngle = sweep;
    return ellipse;
}

// a = 2, b = 1, unrotated, from (2, 0) counter-clockwise to (0, 1).
EllipseEnt QuarterEllipse(VectorEnt centre = {}) {
    return MakeEllipse(centre, 2.0, 1.0, 0.0, 0.0, kHalfPi);
}

// Start and end fall on the same point, (2, 0) from the centre, one turn apart.
EllipseEnt FullEllipse(VectorEnt centre = {}) {
    return MakeEllipse(centre, 2.0, 1.0, 0.0, 0.0, kTwoPi);
}

// EXPECT_EQ records a wrong type but carries on; the reference cast then throws std::bad_cast, so
// no caller reads a wrong object. The reference is valid only while some shared_ptr keeps the
// entity alive.
const EllipseEnt& AsEllipse(const std::shared_ptr<ProfileEnt>& entity) {
    EXPECT_EQ(entity->EntType(), kEllipseEntType);
    return dynamic_cast<const EllipseEnt&>(*entity);
}

// (x/a)^2 + (y/b)^2 - 1 in the ellipse's own frame: 0 on the curve.
double Implicit(const EllipseEnt& e, const VectorEnt& p) {
    // The shift to the centre must come before the turn by -m_angle about the origin; the other
    // order would swing the centre away. Both radii must be non-zero, and z plays no part. With a
    // = 2, b = 1, the offset (2, 2) gives 1 + 4 - 1 = 4, well off the curve.
    VectorEnt own = p - e.m_center;
    own.Rotate(-e.m_angle, VectorEnt());
    const double u = own.x / e.m_majorRadius;
    const double v = own.y / e.m_minorRadius;
    return u * u + v * v - 1.0;
}

TEST(EllipseEnt, DefaultAndCopy) {
    const EllipseEnt defaults;
    EXPECT_EQ(defaults.EntType(), kEllipseEntType);
    EXPECT_EQ(defaults.m_level, 1);
    EXPECT_EQ(defaults.m_color, 10);
    EXPECT_EQ(defaults.m_majorRadius, 0.0);
    EXPECT_FALSE(defaults.m_startPtValid || defaults.m_endPtValid);
    EllipseEnt source = QuarterEllipse({1, 2, 3});
    source.m_level = -2;
    // Called for its side effect: it fills the end cache alone, so the copy must show one valid
    // flag and one that is not.
    source.EndPt();
    const EllipseEnt copy(source);
    EXPECT_EQ(copy.m_level, -2);
    EXPECT_FALSE(copy.m_startPtValid);
    EXPECT_TRUE(copy.m_endPtValid);
    ExpectExact(copy.m_endPtCache, source.m_endPtCache);
}

// The exact flag picks the comparison: bit-for-bit at quarter turns of an unrotated ellipse, 1e-15
// where sines and cosines round.
struct AtAngleCase {
    const char* name;
    EllipseEnt ellipse;
    double angle;
    VectorEnt expected;
    bool exact;
};

TEST(EllipseEnt, CalcPointAtAngle) {
    const VectorEnt c(1, 2, 3);
    const EllipseEnt unrotated = MakeEllipse(c, 2.0, 1.0, 0.0, 0.0, kTwoPi);
    // The angle is that of a ray from the centre, not the eccentric angle. At 45 degrees the ray
    // meets the curve at distance 1 / sqrt(0.5/4 + 0.5) = 1.2649, giving 0.8944 for both x and y;
    // an eccentric angle would give (1.414, 0.707). With the axis turned a quarter, angle 0 points
    // along +y, so the point is (1, 2 + 2, 3).
    const AtAngleCase cases[] = {
        {"0", unrotated, 0.0, {3, 2, 3}, true},
        {"pi/2", unrotated, kHalfPi, {1, 3, 3}, true},
        {"pi", unrotated, kPi, {-1, 2, 3}, true},
        {"3pi/2", unrotated, kThreeHalfPi, {1, 1, 3}, true},
        {"-pi/2", unrotated, -kHalfPi, {1, 1, 3}, true},
        {"a turn on", unrotated, kTwoPi + kPi, {-1, 2, 3}, true},
        {"45 deg ray", QuarterEllipse(), kPi / 4, {0.894427190999916, 0.894427190999916, 0}, false},
        {"135 deg ray", QuarterEllipse(), 3 * kPi / 4, {-0.894427190999916, 0.894427190999916, 0}, false},
        {"rotated a quarter", MakeEllipse(c, 2.0, 1.0, kHalfPi, 0.0, kTwoPi), 0.0, {1, 4, 3}, false},
        {"rotated at pi/2", MakeEllipse(c, 2.0, 1.0, kHalfPi, 0.0, kTwoPi), kHalfPi, {0, 2, 3}, false},
    };
    for (const AtAngleCase& k : cases) {
        SCOPED_TRACE(k.name);
        const VectorEnt p = k.ellipse.CalcPointAtAngle(k.angle);
        if (k.exact) {
            ExpectExact(p, k.expected);
        } else {
            ExpectNear(p, k.expected, 1e-15);
        }
    }
    const EllipseEnt quarter = QuarterEllipse();
    ExpectExact(quarter.StartPt(), {2, 0, 0});
    ExpectExact(quarter.EndPt(), {0, 1, 0});
    EXPECT_TRUE(quarter.m_startPtValid && quarter.m_endPtValid);
}

TEST(EllipseEnt, ZeroRadiiGiveFiniteResults) {
    const EllipseEnt point = MakeEllipse({1, 2, 3}, 0.0, 0.0, 0.5, 0.0, kTwoPi);
    ExpectExact(point.StartPt(), {1, 2, 3});
    ExpectExact(point.MinPt(), {1, 2, 3});
    ExpectExact(point.MaxPt(), {1, 2, 3});
    EXPECT_EQ(point.Length(), 0.0);
    // A tangent has no meaning on a single point, yet callers still get a unit vector rather than
    // NaN or zero.
    EXPECT_NEAR(point.StartDir().Length(), 1.0, 1e-15);

    // A zero minor radius collapses the ellipse onto its centre.
    const EllipseEnt flat = MakeEllipse({1, 1, 0}, 2.0, 0.0, 0.0, 0.0, kTwoPi);
    for (double angle : {0.0, 1.0, kHalfPi, kPi, 4.0}) {
        ExpectExact(flat.CalcPointAtAngle(angle), {1, 1, 0});
    }
    ExpectExact(flat.MinPt(), {1, 1, 0});
    ExpectExact(flat.MaxPt(), {1, 1, 0});
    PointList list;
    EXPECT_TRUE(flat.ToPoints(0.01, list));
    // With no minor radius to derive a step from, the walk falls back to its two ends, and the
    // call still succeeds.
    EXPECT_EQ(list.m_points.size(), 2u);
    EXPECT_NEAR(flat.StartDir().Length(), 1.0, 1e-15);

    // The two radii are not symmetric here: with a zero major radius the ellipse keeps its extent
    // of -1 to 1 along the minor axis instead of shrinking to the centre.
    const EllipseEnt thin = MakeEllipse({}, 0.0, 1.0, 0.0, 0.0, kTwoPi);
    EXPECT_EQ(thin.MinY(), -1.0);
    EXPECT_EQ(thin.MaxY(), 1.0);
    EXPECT_EQ(thin.MaxX(), 0.0);
}

TEST(EllipseEnt, SetStartPtMovesAlongTheEllipseOnly) {
    EllipseEnt ellipse = QuarterEllipse({10, 0, 0});
    // This is the 45 degree point of the quarter shifted by 10 in x. Moving the start there keeps
    // the end at pi/2, so the sweep drops from pi/2 to pi/4.
    const VectorEnt onRay(10.894427190999917, 0.894427190999916, 0);
    ellipse.SetStartPt(onRay);
    EXPECT_NEAR(ellipse.m_startAngle, kPi / 4, 1e-15);
    EXPECT_NEAR(ellipse.m_sweepAngle, kPi / 4, 1e-15);
    ExpectNear(ellipse.StartPt(), onRay, 1e-14);

    // StartPt above has filled the start cache; this fills the other, so the later check proves
    // that both flags are cleared.
    ellipse.EndPt();
    const double start = ellipse.m_startAngle;
    const double sweep = ellipse.m_sweepAngle;
    // Relative to the centre this is (1, 1), where 1/4 + 1 is 1.25, so the point is off the curve.
    // The angles are left alone, but both caches are still dropped.
    ellipse.SetStartPt({11, 1, 0});
    EXPECT_EQ(ellipse.m_startAngle, start);
    EXPECT_EQ(ellipse.m_sweepAngle, sweep);
    EXPECT_FALSE(ellipse.m_startPtValid || ellipse.m_endPtValid);

    // A start moved outside the arc lengthens it by the angle between the starts.
    EllipseEnt quarter = QuarterEllipse();
    // The end stays put: the start wraps from -pi/4 to 7pi/4 and the sweep grows to 3pi/4, which
    // together make 5pi/2, the same direction as pi/2.
    quarter.SetStartPt(quarter.CalcPointAtAngle(-kPi / 4));
    EXPECT_NEAR(quarter.m_startAngle, 7 * kPi / 4, 1e-15);
    EXPECT_NEAR(quarter.m_sweepAngle, 3 * kPi / 4, 1e-15);
}

TEST(EllipseEnt, SetEndPtChangesTheSweepAndKeepsTheStartCache) {
    struct Case {
        const char* name;
        // A negative value is a marker, not an angle: it selects the off-curve point (5, 5), for
        // which the old sweep of pi/2 must survive.
        double endAngle;
        double sweep;
    } cases[] = {{"inside", kPi / 4, kPi / 4}, {"outside", kPi, kPi}, {"off the ellipse", -1.0, kHalfPi}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EllipseEnt quarter = QuarterEllipse();
        // Both caches are filled first, so the flags checked below show what SetEndPt itself did.
        // The start cache stays valid because the start angle does not change; the end cache is
        // dropped even when the point is refused.
        quarter.StartPt();
        quarter.EndPt();
        const VectorEnt target = c.endAngle < 0 ? VectorEnt(5, 5, 0) : quarter.CalcPointAtAngle(c.endAngle);
        quarter.SetEndPt(target);
        EXPECT_EQ(quarter.m_startAngle, 0.0);
        EXPECT_NEAR(quarter.m_sweepAngle, c.sweep, 1e-15);
        EXPECT_TRUE(quarter.m_startPtValid);
        EXPECT_FALSE(quarter.m_endPtValid);
    }
}

TEST(EllipseEnt, ExtentsOfAFullEllipse) {
    const EllipseEnt full = FullEllipse({1, 2, 0});
    EXPECT_EQ(full.MinX(), -1.0);
    EXPECT_EQ(full.MaxX(), 3.0);
    EXPECT_EQ(full.MinY(), 1.0);
    EXPECT_EQ(full.MaxY(), 3.0);
    EXPECT_EQ(full.MinZ(), 0.0);
    EXPECT_EQ(full.MaxZ(), 0.0);
    PointList list;
    // The point lies outside the ellipse, so the count shows that it is kept. A full turn adds six
    // points.
    list.push_back({9, 9, 9});
    full.CalcExtremePts(list);
    EXPECT_EQ(list.m_points.size(), 1u + 2u + 4u) << "appends, keeping what is there";
}

TEST(EllipseEnt, ExtentsFollowTheCandidateAndParameterRules) {
    // The candidates are the eccentric angles of the extremes, taken as polar angles: for a rotated
    // ellipse the bounds fall short of the curve.
    const EllipseEnt rotated = MakeEllipse({}, 2.0, 1.0, kPi / 4, 0.0, kTwoPi);
    // The curve itself reaches sqrt(4/2 + 1/2) = 1.5811 in x, while the start point lies at 2
    // cos(pi/4) = 1.4142, and that is the bound reported.
    EXPECT_DOUBLE_EQ(rotated.MaxX(), rotated.StartPt().x);
    EXPECT_LT(rotated.MaxX(), std::sqrt(2.5) - 0.1);
    // Parameters are not wrapped: from a start at pi/2 the point at angle 0 reads as before the start.
    const EllipseEnt fromTop = MakeEllipse({}, 2.0, 1.0, 0.0, kHalfPi, kTwoPi);
    // The parameter is (0 - pi/2) / 2pi = -0.25. As that is outside 0 to 1, (2, 0) is not a
    // candidate, and MaxX falls back to 0, the x of the start at (0, 1).
    EXPECT_DOUBLE_EQ(fromTop.CalcParameter({2, 0, 0}), -0.25);
    EXPECT_EQ(fromTop.MaxX(), 0.0);
    EXPECT_EQ(fromTop.MinX(), -2.0);
}

struct ToPointsCase {
    const char* name;
    EllipseEnt ellipse;
    double tol;
    bool result;
    std::size_t count;
};

TEST(EllipseEnt, ToPointsStepsFromTheMinorRadius) {
    // The half step is acos((1 - 0.01) / 1) = 0.1415, so a step is 0.2831. A full turn needs 22.2
    // steps, rounded up to 23 facets and 24 points; a quarter needs 5.55, so 6 facets and 7
    // points. A tolerance at or above the minor radius leaves just the two ends, and one below
    // 1e-8 is refused.
    const ToPointsCase cases[] = {
        {"full at 0.01", FullEllipse(), 0.01, true, 24},
        {"quarter at 0.01", QuarterEllipse(), 0.01, true, 7},
        {"clockwise full at 0.01", MakeEllipse({}, 2.0, 1.0, 0.0, 1.0, -kTwoPi), 0.01, true, 24},
        {"tolerance above the minor radius", QuarterEllipse(), 2.0, true, 2},
        {"tolerance at the minor radius", QuarterEllipse(), 1.0 + 5e-9, true, 2},
        {"tolerance below 1e-8", QuarterEllipse(), 1e-9, false, 0},
        {"zero sweep", MakeEllipse({}, 2.0, 1.0, 0.0, 1.0, 0.0), 0.01, true, 2},
    };
    for (const ToPointsCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointList list;
        // The flag and the stray point check what ToPoints does to a used list: the old points go,
        // even when the call fails and leaves the list empty, while m_flag is kept.
        list.m_flag = true;
        list.push_back({7, 7, 7});
        EXPECT_EQ(c.ellipse.ToPoints(c.tol, list), c.result);
        EXPECT_TRUE(list.m_flag);
        ASSERT_EQ(list.m_points.size(), c.count);
        // front and back on an empty vector are undefined, so the refused case must skip them.
        if (c.count > 0) {
            EXPECT_TRUE(PointsCoincide(list.m_points.front(), c.ellipse.StartPt()));
            EXPECT_TRUE(PointsCoincide(list.m_points.back(), c.ellipse.EndPt()));
        }
    }
    PointList full;
    FullEllipse().ToPoints(0.01, full);
    // Compared exactly: the last point must be the true end, not the sum of 23 rounded steps, or a
    // closed outline would not quite close.
    ExpectExact(full.m_points.front(), {2, 0, 0});
    ExpectExact(full.m_points.back(), {2, 0, 0});
    PointList quarter;
    QuarterEllipse().ToPoints(0.01, quarter);
    ExpectExact(quarter.m_points.back(), {0, 1, 0});
}

TEST(EllipseEnt, ToPointsCapsTheFacetCountAndSaysSo) {
    // The half step is about sqrt(2e-14) = 1.4e-7, which would need some 22 million facets. False
    // here comes with a filled, capped list, unlike the refused tolerance, where the list is
    // empty; callers cannot tell the two apart by the result alone.
    const EllipseEnt huge = MakeEllipse({}, 2e6, 1e6, 0.0, 0.0, kTwoPi);
    PointList list;
    EXPECT_FALSE(huge.ToPoints(1e-8, list));
    EXPECT_EQ(list.m_points.size(), static_cast<std::size_t>(kMaxFacets + 1));
    // A start angle loaded as stored, too large to advance, still ends its walk.
    const EllipseEnt unnormalised = MakeEllipse({}, 2.0, 1.0, 0.0, 1e20, -kHalfPi);
    // The list still holds the capped walk, so the small count also shows that it was emptied
    // first.
    EXPECT_TRUE(unnormalised.ToPoints(0.01, list));
    EXPECT_LE(list.m_points.size(), 64u);
}

TEST(EllipseEnt, LengthIsThatOfTheFinePolyline) {
    const EllipseEnt circle = MakeEllipse({5, 5, 1}, 1.0, 1.0, 0.0, 0.0, kTwoPi);
    // Length adds up chords: 223 of them on a unit circle, each 2 sin(pi/223) long. The total of
    // 6.28298 is slightly under 2pi because chords cut inside the curve.
    const double polygon = 223 * 2 * std::sin(kPi / 223);
    EXPECT_NEAR(circle.Length(), polygon, 1e-12);
    EXPECT_NEAR(circle.Length(), 6.2829775, 1e-7);
    EXPECT_LT(circle.Length(), kTwoPi);
    EXPECT_NEAR(circle.LengthSquared(), polygon * polygon, 1e-11);
    EXPECT_TRUE(MakeEllipse({}, 2.0, 1.0, 0.0, 0.0, 0.0).IsDegenerate(1e-9));
}

TEST(EllipseEnt, ReverseExchangesTheCachesWithTheirFlags) {
    // The values 0 to 3 serve as two bits, 1 for a filled start cache and 2 for a filled end
    // cache, covering the four combinations.
    for (int validity = 0; validity < 4; ++validity) {
        SCOPED_TRACE(validity);
        EllipseEnt quarter = QuarterEllipse();
        if (validity & 1) {
            quarter.StartPt();
        }
        if (validity & 2) {
            quarter.EndPt();
        }
        quarter.Reverse();
        EXPECT_EQ(quarter.m_startAngle, kHalfPi);
        EXPECT_EQ(quarter.m_sweepAngle, -kHalfPi);
        // The bits cross over because the old end is the new start. The exact points below would
        // come out swapped if the flags moved without the cached values.
        EXPECT_EQ(quarter.m_startPtValid, (validity & 2) != 0);
        EXPECT_EQ(quarter.m_endPtValid, (validity & 1) != 0);
        ExpectExact(quarter.StartPt(), {0, 1, 0});
        ExpectExact(quarter.EndPt(), {2, 0, 0});
    }
}

TEST(EllipseEnt, SplitKeepsTheAttributes) {
    EllipseEnt quarter = QuarterEllipse({1, 1, 1});
    quarter.m_level = 5;
    quarter.m_color = -3;
    const auto halves = quarter.Split(2);
    ASSERT_EQ(halves.size(), 2u);
    // Each half sweeps pi/4, and the second starts where the first ends.
    const double starts[] = {0.0, kPi / 4};
    for (std::size_t i = 0; i < 2; ++i) {
        const EllipseEnt& piece = AsEllipse(halves[i]);
        EXPECT_EQ(piece.m_level, 5);
        EXPECT_EQ(piece.m_color, -3);
        EXPECT_EQ(piece.m_startAngle, starts[i]);
        EXPECT_EQ(piece.m_sweepAngle, kPi / 4);
        EXPECT_EQ(piece.m_majorRadius, 2.0);
        // A piece has at least one new end, so it begins with no caches, though its level and its
        // negative colour come across unchanged.
        EXPECT_FALSE(piece.m_startPtValid || piece.m_endPtValid);
    }
    // A count of zero or less is treated as one: the result is a single piece equal to the whole,
    // never an empty list.
    for (std::int64_t count : {0, -5}) {
        const auto pieces = quarter.Split(count);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_TRUE(*pieces[0] == quarter);
    }
}

TEST(EllipseEnt, CalcParameter) {
    const EllipseEnt quarter = QuarterEllipse({1, 1, 0});
    // The centre has no direction, so it, and a point 5e-6 from it, read as 0. A zero sweep also
    // gives 0, where the plain ratio would divide by zero.
    EXPECT_EQ(quarter.CalcParameter({1, 1, 0}), 0.0);
    EXPECT_EQ(quarter.CalcParameter({1 + 5e-6, 1, 0}), 0.0);
    EXPECT_EQ(MakeEllipse({}, 2.0, 1.0, 0.0, 0.0, 0.0).CalcParameter({0, 1, 0}), 0.0);
    // Only the direction from the centre counts: (2, 2) is off the curve but lies at 45 degrees,
    // half of the quarter. The result is not clamped either: a point at pi gives pi / (pi/2) = 2.
    EXPECT_DOUBLE_EQ(quarter.CalcParameter({3, 3, 0}), 0.5);
    EXPECT_DOUBLE_EQ(quarter.CalcParameter({0, 1, 0}), 2.0);
    // The axis angle is taken off first: the world direction of 135 degrees less 90 leaves 45,
    // again half the sweep.
    const EllipseEnt rotated = MakeEllipse({}, 2.0, 1.0, kHalfPi, 0.0, kHalfPi);
    EXPECT_DOUBLE_EQ(rotated.CalcParameter({-1, 1, 0}), 0.5);
}

TEST(EllipseEnt, CalcClosestPoint) {
    double distSq = -1;
    // From the centre, (0, 1) and (0, -1) are equally near; the first is returned.
    ExpectExact(FullEllipse().CalcClosestPoint({0, 0, 0}, distSq), {0, 1, 0});
    EXPECT_EQ(distSq, 1.0);
    // From the centre of an arc that holds neither minor-axis point: the nearer end.
    const EllipseEnt leftArc = MakeEllipse({}, 2.0, 1.0, 0.0, 3 * kPi / 4, kHalfPi);
    const VectorEnt end = leftArc.EndPt();
    const VectorEnt start = leftArc.StartPt();
    ExpectExact(leftArc.CalcClosestPoint({0, 0, 0}, distSq), start);
    EXPECT_EQ(distSq, DistanceSquared({0, 0, 0}, start));
    ExpectExact(leftArc.CalcClosestPoint({-1, -3, 0}, distSq), end);
    // Inside the span: the point on the ray from the centre.
    const EllipseEnt quarter = QuarterEllipse();
    ExpectNear(quarter.CalcClosestPoint({2, 2, 0}, distSq), {0.894427190999916, 0.894427190999916, 0}, 1e-15);
    EXPECT_NEAR(distSq, 2 * std::pow(2 - 0.894427190999916, 2), 1e-14);
    // Uses distSq as left by the CalcClosestPoint call just above, so the two must stay in this
    // order.
    EXPECT_NEAR(quarter.CalcDistance({2, 2, 0}), std::sqrt(distSq), 1e-15);
    // The ray to (3, -1) misses the quarter, so the nearer end is taken: 1 + 1 = 2 for the squared
    // distance.
    ExpectExact(quarter.CalcClosestPoint({3, -1, 0}, distSq), {2, 0, 0});
    EXPECT_EQ(distSq, 2.0);
}

TEST(EllipseEnt, Equality) {
    const EllipseEnt base = MakeEllipse({1, 2, 3}, 2.0, 1.0, 0.5, 1.0, 2.0);
    // The cases bracket two tolerances: radii and angles may differ by 5e-9 but not by 2e-8, and
    // the centre by 1e-6 but not by 2e-5.
    const struct {
        const char* name;
        EllipseEnt other;
        bool equal;
    } cases[] = {
        {"start 5e-9 later", MakeEllipse({1, 2, 3}, 2.0, 1.0, 0.5, 1.0 + 5e-9, 2.0), true},
        {"start 2e-8 later", MakeEllipse({1, 2, 3}, 2.0, 1.0, 0.5, 1.0 + 2e-8, 2.0), false},
        {"major 2e-8 longer", MakeEllipse({1, 2, 3}, 2.0 + 2e-8, 1.0, 0.5, 1.0, 2.0), false},
        {"minor 2e-8 longer", MakeEllipse({1, 2, 3}, 2.0, 1.0 + 2e-8, 0.5, 1.0, 2.0), false},
        {"axis 2e-8 turned", MakeEllipse({1, 2, 3}, 2.0, 1.0, 0.5 + 2e-8, 1.0, 2.0), false},
        {"sweep 2e-8 longer", MakeEllipse({1, 2, 3}, 2.0, 1.0, 0.5, 1.0, 2.0 + 2e-8), false},
        {"centre 1e-6 away", MakeEllipse({1, 2 + 1e-6, 3}, 2.0, 1.0, 0.5, 1.0, 2.0), true},
        {"centre 2e-5 away", MakeEllipse({1, 2 + 2e-5, 3}, 2.0, 1.0, 0.5, 1.0, 2.0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base == c.other, c.equal);
        EXPECT_EQ(base != c.other, !c.equal);
    }
    EllipseEnt coloured = base;
    coloured.m_color = 99;
    EXPECT_TRUE(base == coloured);
    // Named call: C++20 would also consider line == base and find the two ambiguous.
    EXPECT_FALSE(base.operator==(LineEnt(base.StartPt(), base.EndPt())));
}

TEST(EllipseEnt, CopyFromAndClone) {
    EllipseEnt target = MakeEllipse({9, 9, 9}, 5.0, 4.0, 0.1, 0.2, 0.3);
    target.m_level = 4;
    const EllipseEnt before = target;
    // A different type is refused with false before any geometry is written.
    EXPECT_FALSE(target.CopyFrom(LineEnt({0, 0, 0}, {1, 0, 0})));
    EXPECT_TRUE(target == before);

    // Each geometric value is chosen to be altered or refused: the major radius loses its sign,
    // the minor one is too small, and the angles exceed a turn, 7 becoming 7 - 2pi = 0.7168.
    EllipseEnt source = MakeEllipse({1, 0, 0}, -3.0, 1e-6, 7.0, 7.0, 7.0);
    source.m_level = -1;
    source.m_color = 6;
    source.StartPt();
    EXPECT_TRUE(target.CopyFrom(source));
    // The target keeps its own level, while the colour is taken from the source.
    EXPECT_EQ(target.m_level, 4);
    EXPECT_EQ(target.m_color, 6);
    EXPECT_EQ(target.m_majorRadius, 3.0);
    EXPECT_EQ(target.m_minorRadius, 4.0) << "a radius at or below 1e-5 is refused";
    EXPECT_EQ(target.m_angle, NormalizeAngle(7.0));
    EXPECT_EQ(target.m_startAngle, NormalizeAngle(7.0));
    EXPECT_EQ(target.m_sweepAngle, NormalizeAngle(7.0, true, true));
    // The cached start and its flag are copied as they are, not worked out again from the adjusted
    // fields.
    EXPECT_TRUE(target.m_startPtValid);
    ExpectExact(target.m_startPtCache, source.m_startPtCache);

    // A sweep keeps its direction, and a full turn stays a full turn instead of becoming 0. Only
    // the excess is removed: -8 becomes -8 + 2pi = -1.7168.
    const struct {
        double sweep, expected;
    } sweeps[] = {{-kTwoPi, -kTwoPi}, {kTwoPi, kTwoPi}, {-kHalfPi, -kHalfPi}, {-8.0, -8.0 + kTwoPi}};
    for (const auto& s : sweeps) {
        EXPECT_TRUE(target.CopyFrom(MakeEllipse({}, 1.0, 1.0, 0.0, 0.0, s.sweep)));
        EXPECT_EQ(target.m_sweepAngle, s.expected);
    }
    // The major radius is refused on its own, the minor one taken as its absolute value.
    EXPECT_TRUE(target.CopyFrom(MakeEllipse({}, 1e-6, -2.5, 0.0, 0.0, 1.0)));
    // The 1.0 is left over from the last copy in the loop above, since 1e-6 was refused.
    EXPECT_EQ(target.m_majorRadius, 1.0);
    EXPECT_EQ(target.m_minorRadius, 2.5);

    const std::shared_ptr<ProfileEnt> cloned = source.Clone();
    const EllipseEnt& clone = AsEllipse(cloned);
    // The clone matches a CopyFrom into a default entity: the level is the default 1 rather than
    // -1, and the refused minor radius leaves the default 0.
    EXPECT_EQ(clone.m_level, 1);
    EXPECT_EQ(clone.m_color, 6);
    EXPECT_EQ(clone.m_majorRadius, 3.0);
    EXPECT_EQ(clone.m_minorRadius, 0.0);
    EXPECT_TRUE(clone.m_startPtValid);
    source.m_color = -1;
    // A colour of -1 is not carried over, so the clone has the default 10.
    EXPECT_EQ(source.Clone()->m_color, 10);
}

TEST(EllipseEnt, ScaleAboutTheCentre) {
    // Each radius is scaled by the factor's absolute value and kept as it was if the result is at
    // or below 1e-5. They are judged separately: a factor of 1e-5 takes the major radius to 2e-5
    // but leaves the minor one at 1.
    const struct {
        double factor, major, minor;
    } cases[] = {{0.5, 1.0, 0.5}, {1e-6, 2.0, 1.0}, {-2.0, 4.0, 2.0}, {1e-5, 2e-5, 1.0}, {0.0, 2.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        EllipseEnt quarter = QuarterEllipse({1, 1, 0});
        quarter.StartPt();
        quarter.EndPt();
        quarter.Scale(c.factor);
        EXPECT_EQ(quarter.m_majorRadius, c.major);
        EXPECT_EQ(quarter.m_minorRadius, c.minor);
        ExpectExact(quarter.m_center, {1, 1, 0});
        // The caches are dropped even for factors that change neither radius.
        EXPECT_FALSE(quarter.m_startPtValid || quarter.m_endPtValid);
    }
}

TEST(EllipseEnt, TranslateRotateRoundAndSetZ) {
    EllipseEnt quarter = QuarterEllipse({1, 0, 0});
    // Only the start is cached before the turn, so the flags below show that Rotate carries a
    // valid cache along and does not fill the missing one.
    quarter.StartPt();
    quarter.Rotate(kHalfPi, {0, 0, 0});
    ExpectNear(quarter.m_center, {0, 1, 0}, 1e-16);
    EXPECT_EQ(quarter.m_angle, kHalfPi);
    EXPECT_TRUE(quarter.m_startPtValid);
    EXPECT_FALSE(quarter.m_endPtValid);
    ExpectNear(quarter.StartPt(), {0, 3, 0}, 1e-15);
    ExpectNear(quarter.EndPt(), {-1, 1, 0}, 1e-15);

    // Both caches are valid by now, so the translated points test the moved cache values.
    quarter.Translate({1, 1, 1});
    ExpectNear(quarter.StartPt(), {1, 4, 1}, 1e-15);
    ExpectNear(quarter.EndPt(), {0, 2, 1}, 1e-15);

    // Clearing one flag by hand shows that SetZ writes z into both cached points whatever their
    // flags say, and leaves the flags alone.
    quarter.m_startPtValid = false;
    quarter.SetZ(7);
    EXPECT_EQ(quarter.m_center.z, 7);
    EXPECT_EQ(quarter.m_startPtCache.z, 7);
    EXPECT_EQ(quarter.m_endPtCache.z, 7);
    EXPECT_FALSE(quarter.m_startPtValid);
    EXPECT_TRUE(quarter.m_endPtValid);

    // A direct write to the centre does not touch the caches, so the end cache is stale until
    // Round drops it.
    quarter.m_center = {1.23456, 2, 7};
    quarter.Round(2);
    ExpectExact(quarter.m_center, {1.23, 2, 7});
    EXPECT_EQ(quarter.m_majorRadius, 2.0);
    EXPECT_FALSE(quarter.m_endPtValid);
}

TEST(EllipseEnt, DirectionsAreTangentsInTheSenseOfTravel) {
    // A clockwise sweep turns the tangent round: the quarter leaves (2, 0) heading +y, and its
    // reverse arrives there heading -y. The centre has no influence, as the rotated case at (3, 3,
    // 3) shows.
    const struct {
        const char* name;
        EllipseEnt ellipse;
        VectorEnt start, end;
    } cases[] = {
        {"quarter", QuarterEllipse(), {0, 1, 0}, {-1, 0, 0}},
        {"clockwise quarter", MakeEllipse({}, 2.0, 1.0, 0.0, kHalfPi, -kHalfPi), {1, 0, 0}, {0, -1, 0}},
        {"rotated quarter", MakeEllipse({3, 3, 3}, 2.0, 1.0, kHalfPi, 0.0, kHalfPi), {-1, 0, 0}, {0, -1, 0}},
        {"circle at 45 deg",
         MakeEllipse({}, 1.0, 1.0, 0.0, kPi / 4, kHalfPi),
         {-std::sqrt(0.5), std::sqrt(0.5), 0},
         {-std::sqrt(0.5), -std::sqrt(0.5), 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.ellipse.StartDir(), c.start, 1e-15);
        ExpectNear(c.ellipse.EndDir(), c.end, 1e-15);
    }
}

TEST(EllipseEnt, ToString) {
    const EllipseEnt defaults;
    EXPECT_EQ(defaults.ToString(),
              L"Ellipse:\n\tS: (0.000000, 0.000000, 0.000000)\n\tE: (0.000000, 0.000000, 0.000000)\n\tD: "
              L"C(0.000000, 0.000000, 0.000000), MaR(0.000000), MiR(0.000000), Ang(0.000000), StA(0.000000), "
              L"SwA(0.000000)");
    // Neither end has been computed yet; printing them fills both caches, as the flags checked
    // after the text show.
    EllipseEnt quarter = QuarterEllipse();
    EXPECT_EQ(quarter.ToString(),
              L"Ellipse:\n\tS: (2.000000, 0.000000, 0.000000)\n\tE: (0.000000, 1.000000, "
              L"0.000000)\n\tD: C(0.000000, 0.000000, 0.000000), MaR(2.000000), MiR(1.000000), "
              L"Ang(0.000000), StA(0.000000), SwA(1.570796)");
    EXPECT_TRUE(quarter.m_startPtValid && quarter.m_endPtValid);
}

struct RandomEllipse {
    EllipseEnt ellipse;
    // The world polar angles of the arc stay within one turn from the zero direction, where parameters
    // need no wrapping.
    bool withinOneTurn;
};

std::vector<RandomEllipse> RandomEllipses(std::uint64_t seed, int count) {
    // A fixed seed repeats the same shapes on each run. The draws share one generator, so adding
    // or moving one changes the ellipses that follow.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<RandomEllipse> result;
    for (int i = 0; i < count; ++i) {
        const VectorEnt centre((unit(rng) - 0.5) * 200, (unit(rng) - 0.5) * 200, (unit(rng) - 0.5) * 20);
        // Both radii are at least 0.1, so Implicit can divide by them. They are drawn separately,
        // so the minor radius may be the larger one.
        const double major = 0.1 + 20 * unit(rng);
        const double minor = 0.1 + 20 * unit(rng);
        const bool withinOneTurn = i % 2 == 0;
        double axis = NormalizeAngle(kTwoPi * unit(rng));
        double start, sweep;
        if (withinOneTurn) {
            // A span [from, to] inside (0, 2pi) in world angles, travelled either way.
            const double from = 0.01 + (kTwoPi - 0.02) * unit(rng);
            const double to = 0.01 + (kTwoPi - 0.02) * unit(rng);
            const double lower = std::min(from, to);
            // An axis no larger than the lower limit keeps the start angle from going negative.
            // With from 5, to 2 and axis 1, the start is 4 and the sweep -3, which in world angles
            // runs from 5 down to 2.
            axis = lower * unit(rng);
            start = from - axis;
            sweep = to - from;
        } else {
            start = NormalizeAngle(kTwoPi * unit(rng));
            sweep = (unit(rng) < 0.5 ? -1 : 1) * (0.01 + (kTwoPi - 0.01) * unit(rng));
        }
        result.push_back({MakeEllipse(centre, major, minor, axis, start, sweep), withinOneTurn});
    }
    return result;
}

TEST(EllipseEntProperty, CalcPointLiesOnTheEllipseAndCalcParameterFindsIt) {
    for (const RandomEllipse& r : RandomEllipses(21, 400)) {
        const EllipseEnt& e = r.ellipse;
        // Both ends are included, where rounding could push a point just outside the arc.
        for (double t : {0.0, 0.01, 0.3, 0.5, 0.99, 1.0}) {
            const VectorEnt p = e.CalcPoint(t);
            EXPECT_NEAR(Implicit(e, p), 0.0, 1e-12);
            const double found = e.CalcParameter(p);
            // A parameter may come back whole turns off; it names the same point.
            EXPECT_TRUE(PointsCoincide(e.CalcPoint(found), p));
            if (r.withinOneTurn) {
                EXPECT_NEAR(found, t, 1e-9) << e.ToString();
            }
        }
        EXPECT_TRUE(PointsCoincide(e.CalcPoint(0.0), e.StartPt()));
        EXPECT_TRUE(PointsCoincide(e.CalcPoint(1.0), e.EndPt()));
    }
}

TEST(EllipseEntProperty, ChordsStayWithinTheToleranceScaledByTheAxisRatio) {
    std::mt19937_64 rng(22);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const RandomEllipse& r : RandomEllipses(23, 300)) {
        const EllipseEnt& e = r.ellipse;
        // Between 0.01 and 2.01 percent of the minor radius: small enough for acos below, and at
        // least 1e-5, far above the 1e-8 that ToPoints refuses.
        const double tol = e.m_minorRadius * (1e-4 + 0.02 * unit(rng));
        PointList list;
        ASSERT_TRUE(e.ToPoints(tol, list));
        // Repeats the facet count from the minor radius, even where that is the larger one, and
        // expects one more point than facets.
        const FacetCount facets =
            CountFacets(e.m_sweepAngle, std::acos((e.m_minorRadius - tol) / e.m_minorRadius));
        EXPECT_EQ(list.m_points.size(), static_cast<std::size_t>(facets.count + 1));
        EXPECT_TRUE(PointsCoincide(list.m_points.front(), e.StartPt()));
        EXPECT_TRUE(PointsCoincide(list.m_points.back(), e.EndPt()));
        // The step comes from the minor radius: exact for a circle, and at the flattest vertex the
        // deviation grows with the cube of the axis ratio.
        const double ratio = std::max(e.m_majorRadius / e.m_minorRadius, e.m_minorRadius / e.m_majorRadius);
        const double bound = tol * ratio * ratio * ratio * 1.01;
        for (std::size_t i = 1; i < list.m_points.size(); ++i) {
            const VectorEnt& a = list.m_points[i - 1];
            const VectorEnt& b = list.m_points[i];
            // Several places along each chord are tried because on an ellipse the largest gap need
            // not be at the middle.
            for (double f : {0.25, 0.5, 0.75}) {
                const VectorEnt m = a + (b - a) * f;
                // Distance along the ray from the centre to the curve.
                const double scale = 1.0 / std::sqrt(Implicit(e, m) + 1.0);
                const double deviation = (m - e.m_center).Length() * std::fabs(scale - 1.0);
                EXPECT_LE(deviation, bound);
            }
        }
    }
}

TEST(EllipseEntProperty, ChordsOfACircleStayWithinTheTolerance) {
    std::mt19937_64 rng(24);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Taken by value because the loop turns each ellipse into a circle; the tolerance must be
    // computed after that change.
    for (RandomEllipse r : RandomEllipses(25, 200)) {
        EllipseEnt& circle = r.ellipse;
        circle.m_minorRadius = circle.m_majorRadius;
        const double tol = circle.m_minorRadius * (1e-4 + 0.05 * unit(rng));
        PointList list;
        ASSERT_TRUE(circle.ToPoints(tol, list));
        for (std::size_t i = 1; i < list.m_points.size(); ++i) {
            const VectorEnt middle = (list.m_points[i - 1] + list.m_points[i]) * 0.5;
            // On a circle the middle of a chord is its deepest point, so one check per chord is
            // enough. The factor 1 + 1e-9 only absorbs rounding.
            EXPECT_LE(circle.m_minorRadius - middle.Distance(circle.m_center), tol * (1 + 1e-9));
        }
    }
}

TEST(EllipseEntProperty, DirectionsMatchTheCurve) {
    for (const RandomEllipse& r : RandomEllipses(30, 300)) {
        const EllipseEnt& e = r.ellipse;
        // A step in parameter, not in angle. A much larger one would let the chord bend away from
        // the tangent; a much smaller one would lose the chord in rounding, as centres lie up to
        // 100 from the origin on each of x and y.
        constexpr double kStep = 1e-7;
        // Both chords run towards the larger parameter and stay within 0 to 1, so they follow the
        // direction of travel for clockwise arcs too.
        const VectorEnt startChord = (e.CalcPoint(kStep) - e.CalcPoint(0.0)).UnitVector();
        const VectorEnt endChord = (e.CalcPoint(1.0) - e.CalcPoint(1.0 - kStep)).UnitVector();
        ExpectNear(e.StartDir(), startChord, 1e-5);
        ExpectNear(e.EndDir(), endChord, 1e-5);
    }
}

} // namespace

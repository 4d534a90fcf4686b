/*
 * Checks a circular arc that is held as centre, radius, start angle and signed sweep, with lazily
 * filled caches for its two end points. Arcs are built by writing their fields directly or through
 * SetFromPoints, then read back through queries, setters, splitting and faceting, with the cache
 * flags inspected along the way. Most checks run over tables whose case name goes into
 * SCOPED_TRACE, so a failure tells which row broke. The property tests at the end repeat the main
 * promises on arcs drawn from fixed seeds, and compare the facet count with CountFacets.
 */
#include "profile/ArcEnt.h"

#include "EntityExpectations.h"
#include "profile/LineEnt.h"
#include "profile/NormalizeAngle.h"
#include "profile/detail/FacetWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

// NaN compares false with everything, so as a height, scale factor or sweep it shows which way a
// range check falls.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes the fields directly, so the start angle stays as given, even 7.0 or 1e20, and a radius
// too small for SetFromPoints gets in. Both cache flags stay false, as the default constructor
// leaves them, so the first StartPt or EndPt computes its point.
ArcEnt MakeArc(VectorEnt centre, double radius, double startAngle, double sweep) {
    ArcEnt arc;
    arc.m_center = centre;
    arc.m_radius = radius;
    arc.m_startAngle = startAngle;
    arc.m_sweepAngle = sweep;
    return arc;
}

// The counter-clockwise unit quarter arc from (1, 0, 0) to (0, 1, 0) about the origin.
ArcEnt QuarterArc() {
    return MakeArc({}, 1.0, 0.0, kHalfPi);
}

// Deg(350) is about 6.1086523819801535 and Deg(20) about 0.3490658503988659, the literals used
// below for the arc that crosses angle 0.
double Deg(double degrees) {
    return degrees * kPi / 180.0;
}

// Plain cosine and sine without the quarter-turn snap, so compare results near an axis with a
// tolerance: at 90 degrees x is about 6e-17, not 0.
VectorEnt PointAtAngle(double angle) {
    return {std::cos(angle), std::sin(angle), 0.0};
}

// The reference points into the object the shared pointer owns, so callers keep that pointer in a
// named variable while they use it. A wrong type is reported first by the expectation, and the
// reference cast then throws std::bad_cast.
const ArcEnt& AsArc(const std::shared_ptr<ProfileEnt>& entity) {
    EXPECT_EQ(entity->EntType(), kArcEntType);
    return dynamic_cast<const ArcEnt&>(*entity);
}

// Copying and cloning differ on unset attributes. Both copy constructors carry the negative level
// -4 and colour -1 over, whereas Clone leaves the new arc at the defaults 1 and 10. Construction
// from a null pointer gives colour 1 instead of 10.
TEST(ArcEnt, ConstructorsAndClone) {
    const ArcEnt defaults;
    EXPECT_EQ(defaults.EntType(), kArcEntType);
    EXPECT_EQ(defaults.m_level, 1);
    EXPECT_EQ(defaults.m_color, 10);
    EXPECT_EQ(defaults.m_radius, 0.0);
    EXPECT_FALSE(defaults.m_startPtValid || defaults.m_endPtValid);

    const ArcEnt fromNull(nullptr);
    EXPECT_EQ(fromNull.m_level, 1);
    EXPECT_EQ(fromNull.m_color, 1);
    EXPECT_EQ(fromNull.m_radius, 0.0);

    ArcEnt source = MakeArc({1, 2, 3}, 2.0, kHalfPi, kPi);
    source.m_level = -4;
    source.m_color = -1;
    // Fills the start cache alone, so the copies must carry over one set flag and one cleared
    // flag.
    source.StartPt();
    for (const ArcEnt& copy : {ArcEnt(source), ArcEnt(&source)}) {
        EXPECT_EQ(copy.m_level, -4);
        EXPECT_EQ(copy.m_color, -1);
        EXPECT_TRUE(copy.m_startPtValid);
        EXPECT_FALSE(copy.m_endPtValid);
        ExpectExact(copy.m_startPtCache, source.m_startPtCache);
        EXPECT_TRUE(copy == source);
    }

    const std::shared_ptr<ProfileEnt> clone = source.Clone();
    const ArcEnt& arcClone = AsArc(clone);
    EXPECT_EQ(arcClone.m_level, 1);
    EXPECT_EQ(arcClone.m_color, 10);
    EXPECT_TRUE(arcClone.m_startPtValid);
    EXPECT_TRUE(arcClone == source);

    // A radius of exactly 1e-5 still counts as zero, so the clone keeps the default radius 0 while
    // its start angle is taken over, normalised.
    ArcEnt tiny = MakeArc({}, 1e-5, 7.0, 1.0);
    const std::shared_ptr<ProfileEnt> tinyCloned = tiny.Clone();
    const ArcEnt& tinyClone = AsArc(tinyCloned);
    EXPECT_EQ(tinyClone.m_radius, 0.0);
    EXPECT_EQ(tinyClone.m_startAngle, NormalizeAngle(7.0));
}

// The sweep is signed: positive runs counter-clockwise, negative clockwise.
struct FromPointsCase {
    const char* name;
    VectorEnt start, end, centre;
    bool clockwise;
    double radius, startAngle, sweep;
};

// The same two points give different sweeps by sense: from 0 to 90 degrees is +90
// counter-clockwise but -270 clockwise. Coinciding ends mean a full turn, not an empty arc.
// Crossing angle 0 adds a turn: 10 - 350 + 360 = 20 degrees.
TEST(ArcEnt, SetFromPointsBuildsTheSweepInTheGivenSense) {
    const FromPointsCase cases[] = {
        {"quarter ccw", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, false, 1.0, 0.0, kHalfPi},
        {"quarter cw", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, true, 1.0, 0.0, -kThreeHalfPi},
        {"full ccw", {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, false, 1.0, 0.0, kTwoPi},
        {"full cw", {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, true, 1.0, 0.0, -kTwoPi},
        {"half cw from top", {2, 3, 5}, {2, -1, 5}, {2, 1, 5}, true, 2.0, kHalfPi, -kPi},
        {"across angle 0 ccw",
         PointAtAngle(Deg(350)),
         PointAtAngle(Deg(10)),
         {},
         false,
         1.0,
         Deg(350),
         Deg(10) - Deg(350) + kTwoPi},
    };
    for (const FromPointsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArcEnt arc;
        ASSERT_TRUE(arc.SetFromPoints(c.start, c.end, c.centre, c.clockwise));
        EXPECT_DOUBLE_EQ(arc.m_radius, c.radius);
        EXPECT_NEAR(arc.m_startAngle, c.startAngle, 1e-15);
        EXPECT_NEAR(arc.m_sweepAngle, c.sweep, 1e-14);
        EXPECT_TRUE(arc.m_startPtValid && arc.m_endPtValid);
        // The caches hold the given points exactly.
        ExpectExact(arc.StartPt(), c.start);
        ExpectExact(arc.EndPt(), c.end);
    }
}

// A refused call leaves centre, radius and angles as they were. Heights must agree even to 1e-12;
// the two radii may differ by less than 1e-8, so 1 against 1.0000001 fails; and a radius of 5e-6
// counts as zero.
TEST(ArcEnt, SetFromPointsRefusals) {
    const ArcEnt before = MakeArc({5, 5, 0}, 3.0, 1.0, 2.0);
    struct Refusal {
        const char* name;
        VectorEnt start, end;
        // Unequal heights are refused with the caches still valid, but a refusal over the radii
        // comes after both flags have been cleared. The ends are then recomputed from the
        // unchanged geometry on the next call.
        bool cachesCleared;
    } refusals[] = {
        {"end 1e-12 higher", {1, 0, 0}, {0, 1, 1e-12}, false},
        {"centre at another height", {1, 0, 1}, {0, 1, 1}, false},
        {"NaN height", {1, 0, kNaN}, {0, 1, kNaN}, false},
        {"radii 1 and 1.0000001", {1, 0, 0}, {0, 1.0000001, 0}, true},
        {"radius 5e-6", {5e-6, 0, 0}, {0, 5e-6, 0}, true},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        ArcEnt arc = before;
        // Both caches are filled first, otherwise the flags would be false in every case and would
        // prove nothing.
        arc.StartPt();
        arc.EndPt();
        EXPECT_FALSE(arc.SetFromPoints(r.start, r.end, {0, 0, 0}, false));
        EXPECT_TRUE(arc == before);
        EXPECT_EQ(arc.m_startPtValid, !r.cachesCleared);
        EXPECT_EQ(arc.m_endPtValid, !r.cachesCleared);
    }
}

TEST(ArcEnt, CachedEndPointsAreExactUntilTheGeometryChanges) {
    ArcEnt arc;
    const VectorEnt start(0.2, std::sqrt(1 - 0.04), 0);
    ASSERT_TRUE(arc.SetFromPoints(start, {-1, 0, 0}, {}, false));
    VectorEnt computed;
    arc.m_center.CalcPolarXY(arc.m_radius, arc.m_startAngle, computed.x, computed.y);
    // Guards the check itself: if the computed start equalled the given one, the cached and the
    // recomputed point could not be told apart below.
    ASSERT_NE(computed.x, start.x) << "pick a start that CalcPolarXY does not reproduce";
    ExpectExact(arc.StartPt(), start);
    // Round drops both caches, so the start now comes from centre, radius and angle, and the point
    // given to SetFromPoints is gone.
    arc.Round(6);
    EXPECT_FALSE(arc.m_startPtValid || arc.m_endPtValid);
    ExpectExact(arc.StartPt(), computed);
    // The returned reference follows later changes.
    const VectorEnt& end = arc.EndPt();
    // Translate moves the cached end in place, so the reference taken before it reads (-1, 0, 0) +
    // (1, 2, 3) = (0, 2, 3).
    arc.Translate({1, 2, 3});
    ExpectNear(end, {0, 2, 3}, 1e-15);
}

// In doubles the cosine of a quarter turn is about 6e-17. The snap to the nearest integer within
// 1e-8 turns that into 0, which is why exact comparison works here.
TEST(ArcEnt, StartAndEndPointsAreComputedWithTheQuarterTurnSnap) {
    ArcEnt arc = MakeArc({0, 0, 2}, 1.0, kHalfPi, kPi);
    ExpectExact(arc.StartPt(), {0, 1, 2});
    ExpectExact(arc.EndPt(), {0, -1, 2});
    EXPECT_TRUE(arc.m_startPtValid && arc.m_endPtValid);
}

// Length is radius times the absolute sweep, 2 * pi/2 = pi, so a clockwise arc is not negative.
// The degenerate check is strict: a length of 4e-6 is degenerate at 5e-6 but not at 4e-6.
TEST(ArcEnt, LengthAndDirections) {
    EXPECT_EQ(MakeArc({}, 2.0, 0.0, -kHalfPi).Length(), kPi);
    EXPECT_EQ(MakeArc({}, 2.0, 0.0, -kHalfPi).LengthSquared(), kPi * kPi);
    EXPECT_TRUE(MakeArc({}, 1.0, 0.0, 4e-6).IsDegenerate(5e-6));
    EXPECT_FALSE(MakeArc({}, 1.0, 0.0, 4e-6).IsDegenerate(4e-6));

    const ArcEnt quarter = QuarterArc();
    ExpectNear(quarter.StartDir(), {0, 1, 0}, 1e-15);
    ExpectNear(quarter.EndDir(), {-1, 0, 0}, 1e-15);
    // The tangent keeps its rounding residue in x, unlike StartPt, so directions must be compared
    // with a tolerance.
    EXPECT_NE(quarter.StartDir().x, 0.0) << "directions are not snapped";

    // Directions follow the travel: clockwise from the top the arc leaves to the right and arrives
    // at (1, 0) heading down.
    const ArcEnt clockwise = MakeArc({}, 1.0, kHalfPi, -kHalfPi);
    ExpectNear(clockwise.StartDir(), {1, 0, 0}, 1e-15);
    ExpectNear(clockwise.EndDir(), {0, -1, 0}, 1e-15);
}

struct ExtremesCase {
    const char* name;
    ArcEnt arc;
    std::size_t extremeCount;
    double minX, minY, maxX, maxY;
};

// The list holds the two ends plus each quarter point strictly inside the sweep. A quarter arc has
// its axis points as ends and gives 2, an arc from 350 to 10 degrees adds angle 0 for 3, and a
// full circle from 0 adds 90, 180 and 270 degrees for 5.
TEST(ArcEnt, ExtremesComeFromTheEndsAndTheQuarterPointsInside) {
    const ExtremesCase cases[] = {
        {"quarter", QuarterArc(), 2, 0.0, 0.0, 1.0, 1.0},
        {"across angle 0", MakeArc({}, 1.0, 6.1086523819801535, 0.3490658503988659), 3, std::cos(Deg(10)),
         -std::sin(Deg(10)), 1.0, std::sin(Deg(10))},
        {"full circle", MakeArc({1, 2, 3}, 2.0, 0.0, kTwoPi), 5, -1.0, 0.0, 3.0, 4.0},
        {"clockwise upper half", MakeArc({}, 1.0, kPi, -kPi), 3, -1.0, 0.0, 1.0, 1.0},
        {"zero sweep", MakeArc({}, 1.0, 1.0, 0.0), 2, std::cos(1.0), std::sin(1.0), std::cos(1.0),
         std::sin(1.0)},
    };
    for (const ExtremesCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointList list;
        // A leftover point that CalcExtremePts has to discard; if it appended instead, the counts
        // would be one too high.
        list.push_back({9, 9, 9});
        c.arc.CalcExtremePts(list);
        EXPECT_EQ(list.m_points.size(), c.extremeCount);
        EXPECT_NEAR(c.arc.MinX(), c.minX, 1e-15);
        EXPECT_NEAR(c.arc.MinY(), c.minY, 1e-15);
        EXPECT_NEAR(c.arc.MaxX(), c.maxX, 1e-15);
        EXPECT_NEAR(c.arc.MaxY(), c.maxY, 1e-15);
        EXPECT_EQ(c.arc.MinZ(), c.arc.m_center.z);
        EXPECT_EQ(c.arc.MaxZ(), c.arc.m_center.z);
        ExpectExact(c.arc.MinPt(), {c.arc.MinX(), c.arc.MinY(), c.arc.m_center.z});
    }
}

// The expected value is the fraction of the sweep covered from the start: 0 at the start, 1 at the
// end, outside that range beyond them.
struct ParameterCase {
    const char* name;
    ArcEnt arc;
    VectorEnt point;
    double expected;
};

// The angle alone counts, so a point three radii out at 45 degrees gives 0.5. Outside the span the
// value continues past the end it lies beyond: 100 degrees on a quarter gives 100/90, and -10
// gives -10/90 rather than 350/90. Clockwise from 90 degrees, a point at -30 is 120/90 = 4/3
// along. Points within 1e-5 of the centre have no usable angle, and a sweep below 1e-8 cannot be
// divided by, so both give 0.
TEST(ArcEnt, CalcParameter) {
    const ArcEnt quarter = QuarterArc();
    const ParameterCase cases[] = {
        {"middle of quarter", quarter, PointAtAngle(Deg(45)) * 3.0, 0.5},
        {"beyond the end at 100 deg", quarter, PointAtAngle(Deg(100)), 1.0 + 10.0 / 90.0},
        {"before the start at -10 deg", quarter, PointAtAngle(Deg(-10)), -10.0 / 90.0},
        {"centre", quarter, {0, 0, 0}, 0.0},
        {"near the centre", quarter, {5e-6, 5e-6, 0}, 0.0},
        {"zero sweep", MakeArc({}, 1.0, 0.0, 5e-9), {0, 1, 0}, 0.0},
        {"across angle 0", MakeArc({}, 1.0, 6.1086523819801535, 0.3490658503988659), {2, 0, 0}, 0.5},
        {"three quarters at 225 deg", MakeArc({}, 1.0, 0.0, kThreeHalfPi), PointAtAngle(Deg(225)), 5.0 / 6.0},
        {"clockwise at 45 deg", MakeArc({}, 1.0, kHalfPi, -kHalfPi), PointAtAngle(Deg(45)), 0.5},
        {"clockwise beyond the end", MakeArc({}, 1.0, kHalfPi, -kHalfPi), PointAtAngle(Deg(-30)), 4.0 / 3.0},
        {"full circle at 270 deg", MakeArc({}, 1.0, 0.0, kTwoPi), PointAtAngle(Deg(270)), 0.75},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.arc.CalcParameter(c.point), c.expected, 1e-14);
    }
}

TEST(ArcEnt, CalcClosestPointAndDistance) {
    const ArcEnt threeQuarters = MakeArc({}, 1.0, 0.0, kThreeHalfPi);
    // No squared distance is negative, so an output that was never written would fail the check
    // below.
    double distSq = -1.0;
    const VectorEnt onArc = PointAtAngle(Deg(225));
    ExpectNear(threeQuarters.CalcClosestPoint(onArc, distSq), onArc, 1e-15);
    EXPECT_NEAR(distSq, 0.0, 1e-30);

    const ArcEnt quarter = MakeArc({}, 2.0, 0.0, kHalfPi);
    // Every point of the arc is equally far from the centre, and the start is the one returned:
    // squared distance 2 * 2 = 4.
    ExpectExact(quarter.CalcClosestPoint({0, 0, 0}, distSq), {2, 0, 0});
    EXPECT_EQ(distSq, 4.0);
    ExpectNear(quarter.CalcClosestPoint({1, 1, 0}, distSq), {std::sqrt(2.0), std::sqrt(2.0), 0}, 1e-15);
    EXPECT_NEAR(distSq, std::pow(2.0 - std::sqrt(2.0), 2), 1e-15);
    // Outside the span the nearer end wins; a tie keeps the start.
    ExpectExact(quarter.CalcClosestPoint({-1, 0.5, 0}, distSq), {0, 2, 0});
    EXPECT_EQ(distSq, 1.0 + 1.5 * 1.5);
    // Both ends are at squared distance 9 + 1 = 10 here, and the end replaces the start just when
    // it is strictly nearer.
    ExpectExact(quarter.CalcClosestPoint({-1, -1, 0}, distSq), {2, 0, 0});
    EXPECT_EQ(distSq, 9.0 + 1.0);
    EXPECT_EQ(quarter.CalcDistance({-1, 0.5, 0}), std::sqrt(3.25));
    // Height counts in the distance: above the centre it is sqrt(2 * 2 + 1 * 1).
    EXPECT_NEAR(quarter.CalcDistance({0, 0, 1}), std::sqrt(5.0), 1e-15);
}

// Scaling changes the radius about a fixed centre. A result at or below 1e-5 is not taken: 2 *
// 4e-6 = 8e-6 leaves the radius at 2, as do zero, negative and NaN factors.
TEST(ArcEnt, ScaleGrowsTheRadiusOrLeavesTheArc) {
    const struct {
        double factor;
        double radius;
    } cases[] = {{2.0, 4.0}, {0.5, 1.0}, {0.0, 2.0}, {-1.0, 2.0}, {4e-6, 2.0}, {kNaN, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        ArcEnt arc = MakeArc({1, 1, 0}, 2.0, 0.0, kHalfPi);
        arc.StartPt();
        arc.Scale(c.factor);
        EXPECT_EQ(arc.m_radius, c.radius);
        ExpectExact(arc.m_center, {1, 1, 0});
        // The caches are dropped when the radius changes and kept when the factor is refused. A
        // radius of 2 can stand for refused because no accepted factor in the table yields it.
        EXPECT_EQ(arc.m_startPtValid, c.radius == 2.0);
        ExpectNear(arc.StartPt(), {1 + c.radius, 1, 0}, 1e-15);
    }
}

// Moves carry a filled cache along instead of dropping it, and an empty one stays empty. A quarter
// turn about the origin takes centre (1, 0) to (0, 1), start angle 0 to pi/2 and cached start (2,
// 0) to (0, 2), while the sweep stays the same.
TEST(ArcEnt, TranslateRotateAndSetZCarryTheCaches) {
    ArcEnt arc = MakeArc({1, 0, 0}, 1.0, 0.0, kHalfPi);
    arc.StartPt();
    arc.Rotate(kHalfPi, {0, 0, 0});
    ExpectNear(arc.m_center, {0, 1, 0}, 1e-16);
    EXPECT_EQ(arc.m_startAngle, kHalfPi);
    EXPECT_EQ(arc.m_sweepAngle, kHalfPi);
    EXPECT_TRUE(arc.m_startPtValid);
    EXPECT_FALSE(arc.m_endPtValid);
    ExpectNear(arc.StartPt(), {0, 2, 0}, 1e-15);

    arc.Translate({1, -1, 5});
    ExpectNear(arc.m_center, {1, 0, 5}, 1e-16);
    ExpectNear(arc.StartPt(), {1, 1, 5}, 1e-15);
    ExpectNear(arc.EndPt(), {0, 0, 5}, 1e-15);

    // With the flag cleared, SetZ still writes the height into the end cache, so it does not
    // depend on the flags.
    arc.m_endPtValid = false;
    arc.SetZ(-2);
    EXPECT_EQ(arc.m_center.z, -2);
    EXPECT_EQ(arc.m_startPtCache.z, -2);
    EXPECT_EQ(arc.m_endPtCache.z, -2);
}

TEST(ArcEnt, ReverseSwapsTheEnds) {
    ArcEnt arc = QuarterArc();
    // Copied by value on purpose: StartPt returns a reference into the arc's cache, which is
    // overwritten once Reverse has dropped it and the end is recomputed.
    const VectorEnt start = arc.StartPt();
    const VectorEnt end = arc.EndPt();
    arc.Reverse();
    EXPECT_EQ(arc.m_startAngle, kHalfPi);
    EXPECT_EQ(arc.m_sweepAngle, -kHalfPi);
    EXPECT_FALSE(arc.m_startPtValid || arc.m_endPtValid);
    ExpectExact(arc.StartPt(), end);
    ExpectExact(arc.EndPt(), start);
}

// Radius and both angles must agree within 1e-8 and centres within a distance of 1e-5, height
// included. Angles are compared as stored, so the same arc with its start one turn later is
// unequal. Level and colour play no part.
TEST(ArcEnt, EqualityComparesRadiusAnglesAndCentre) {
    const ArcEnt base = MakeArc({1, 2, 3}, 2.0, 1.0, 1.5);
    const struct {
        const char* name;
        ArcEnt other;
        bool equal;
    } cases[] = {
        {"same", base, true},
        {"radius 5e-9 larger", MakeArc({1, 2, 3}, 2.0 + 5e-9, 1.0, 1.5), true},
        {"radius 2e-8 larger", MakeArc({1, 2, 3}, 2.0 + 2e-8, 1.0, 1.5), false},
        {"start 2e-8 later", MakeArc({1, 2, 3}, 2.0, 1.0 + 2e-8, 1.5), false},
        {"sweep 2e-8 longer", MakeArc({1, 2, 3}, 2.0, 1.0, 1.5 + 2e-8), false},
        {"centre 1e-6 away", MakeArc({1 + 1e-6, 2, 3}, 2.0, 1.0, 1.5), true},
        {"centre 2e-5 away", MakeArc({1, 2, 3 + 2e-5}, 2.0, 1.0, 1.5), false},
        {"start a turn later", MakeArc({1, 2, 3}, 2.0, 1.0 + kTwoPi, 1.5), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base == c.other, c.equal);
        EXPECT_EQ(base != c.other, !c.equal);
    }
    ArcEnt coloured = base;
    coloured.m_level = 7;
    coloured.m_color = -3;
    EXPECT_TRUE(base == coloured);
    const LineEnt line(base.StartPt(), base.EndPt());
    // Named calls: C++20 would also consider line == base and find the two ambiguous.
    EXPECT_FALSE(base.operator==(line));
    EXPECT_TRUE(base.operator!=(line));
}

// A line is refused and nothing changes. From an arc, level and colour are taken when not
// negative, so the target keeps level 4 but gets colour 6, and the start angle is normalised on
// the way.
TEST(ArcEnt, CopyFrom) {
    ArcEnt target = MakeArc({9, 9, 9}, 3.0, 0.5, 0.5);
    target.m_level = 4;
    target.m_color = 5;
    const ArcEnt before = target;
    EXPECT_FALSE(target.CopyFrom(LineEnt({0, 0, 0}, {1, 0, 0}, 8, 8)));
    EXPECT_TRUE(target == before);
    EXPECT_EQ(target.m_level, 4);

    ArcEnt source = MakeArc({1, 0, 0}, 2.0, 7.0, -1.0);
    source.m_level = -1;
    source.m_color = 6;
    // With just the end cached in the source, the target must end up with exactly that pattern of
    // flags.
    source.EndPt();
    EXPECT_TRUE(target.CopyFrom(source));
    EXPECT_EQ(target.m_level, 4);
    EXPECT_EQ(target.m_color, 6);
    ExpectExact(target.m_center, {1, 0, 0});
    EXPECT_EQ(target.m_radius, 2.0);
    EXPECT_EQ(target.m_startAngle, NormalizeAngle(7.0));
    EXPECT_EQ(target.m_sweepAngle, -1.0);
    EXPECT_FALSE(target.m_startPtValid);
    EXPECT_TRUE(target.m_endPtValid);
    ExpectExact(target.m_endPtCache, source.m_endPtCache);

    // A radius at or below 1e-5 is refused; the caches come along all the same.
    ArcEnt tinySource = MakeArc({}, 1e-6, 0.0, 1.0);
    tinySource.StartPt();
    EXPECT_TRUE(target.CopyFrom(tinySource));
    EXPECT_EQ(target.m_radius, 2.0);
    ExpectExact(target.m_startPtCache, tinySource.m_startPtCache);
}

// Each setter keeps the centre, the other end and the sense. Moving the start to 270 degrees with
// the end at 90 gives 180 counter-clockwise; moving the end on to 180 gives 270.
TEST(ArcEnt, EndPointSettersRebuildThroughTheCentre) {
    ArcEnt arc = QuarterArc();
    arc.SetStartPt({0, -1, 0});
    EXPECT_EQ(arc.m_startAngle, kThreeHalfPi);
    EXPECT_NEAR(arc.m_sweepAngle, kPi, 1e-15);
    arc.SetEndPt({-1, 0, 0});
    EXPECT_NEAR(arc.m_sweepAngle, kThreeHalfPi, 1e-15);
    // A point off the circle is dropped silently, with the caches recomputed afterwards.
    const ArcEnt before = arc;
    // This point is 2 from the centre while the start is 1 away, so no circle about the centre
    // fits both.
    arc.SetEndPt({0, 2, 0});
    EXPECT_TRUE(arc == before);
    ExpectExact(arc.EndPt(), {-1, 0, 0});

    // A clockwise arc is rebuilt clockwise.
    ArcEnt clockwise = MakeArc({}, 1.0, kHalfPi, -kHalfPi);
    // Clockwise from 90 degrees to 180 is the long way round, hence -270 degrees.
    clockwise.SetEndPt({-1, 0, 0});
    EXPECT_NEAR(clockwise.m_sweepAngle, -kThreeHalfPi, 1e-15);
}

// The setter compares the x of the two ends, replaces the smaller or the larger one with the
// point, and rebuilds about the same centre. For the quarter arc the maximum is the start (1, 0),
// so (0, -1) becomes the new start and the sweep grows to half a turn.
TEST(ArcEnt, MinXAndMaxXSettersPickTheEndAndTheSense) {
    struct Case {
        const char* name;
        ArcEnt arc;
        bool setMin;
        VectorEnt point;
        VectorEnt start, end;
        double sweep;
    } cases[] = {
        // Quarter arc: the end (0, 1) has the smaller x.
        {"min replaces the end", QuarterArc(), true, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, kPi},
        {"max replaces the start", QuarterArc(), false, {0, -1, 0}, {0, -1, 0}, {0, 1, 0}, kPi},
        // Clockwise from the top to the right: the start has the smaller x.
        {"min replaces the start",
         MakeArc({}, 1.0, kHalfPi, -kHalfPi),
         true,
         {-1, 0, 0},
         {-1, 0, 0},
         {1, 0, 0},
         -kPi},
        // Equal x: the end is replaced.
        {"tie replaces the end",
         MakeArc({}, 1.0, kHalfPi, kPi),
         false,
         {1, 0, 0},
         {0, 1, 0},
         {1, 0, 0},
         kThreeHalfPi},
        // A zero sweep rebuilds clockwise here, counter-clockwise in SetEndPt.
        {"zero sweep is clockwise",
         MakeArc({}, 1.0, 0.0, 0.0),
         true,
         {0, 1, 0},
         {1, 0, 0},
         {0, 1, 0},
         -kThreeHalfPi},
    };
    // Taken by non-const reference because the setters change the arc in the row itself.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.setMin ? c.arc.SetMinXEndPt(c.point) : c.arc.SetMaxXEndPt(c.point));
        ExpectNear(c.arc.StartPt(), c.start, 1e-16);
        ExpectNear(c.arc.EndPt(), c.end, 1e-16);
        EXPECT_NEAR(c.arc.m_sweepAngle, c.sweep, 1e-15);
    }
    // The same zero-sweep arc and point as in the last row, now through SetEndPt: +90 degrees
    // instead of -270.
    ArcEnt zeroSweep = MakeArc({}, 1.0, 0.0, 0.0);
    zeroSweep.SetEndPt({0, 1, 0});
    EXPECT_EQ(zeroSweep.m_sweepAngle, kHalfPi);
    ArcEnt quarter = QuarterArc();
    // A point at another height than the arc is refused, and this setter reports it through its
    // result.
    EXPECT_FALSE(quarter.SetMinXEndPt({0, 1, 1}));
}

// Pieces are built on the same circle in order of travel, but do not inherit level 5 and colour 7.
// Counts below 1 act as 1 and return the whole arc as one piece.
TEST(ArcEnt, SplitMakesPiecesOfTheSameCircleWithDefaultAttributes) {
    ArcEnt semicircle;
    ASSERT_TRUE(semicircle.SetFromPoints({1, 0, 0}, {-1, 0, 0}, {}, false));
    semicircle.m_level = 5;
    semicircle.m_color = 7;
    const auto halves = semicircle.Split(2);
    ASSERT_EQ(halves.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const ArcEnt& piece = AsArc(halves[i]);
        EXPECT_EQ(piece.m_level, 1);
        EXPECT_EQ(piece.m_color, 10);
        EXPECT_NEAR(piece.m_startAngle, i * kHalfPi, 1e-15);
        EXPECT_NEAR(piece.m_sweepAngle, kHalfPi, 1e-15);
        EXPECT_EQ(piece.m_radius, 1.0);
    }
    for (std::int64_t count : {0, -5, 1}) {
        const auto pieces = semicircle.Split(count);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_TRUE(*pieces[0] == semicircle);
    }
    // The single piece has coinciding ends, which must rebuild as a full turn, and in the original
    // clockwise sense.
    const auto full = MakeArc({2, 2, 1}, 3.0, 1.0, -kTwoPi).Split(1);
    EXPECT_EQ(AsArc(full[0]).m_sweepAngle, -kTwoPi);
    // A radius that SetFromPoints refuses leaves each piece a copy of the default template.
    const auto refused = MakeArc({}, 5e-6, 0.0, kPi).Split(3);
    ASSERT_EQ(refused.size(), 3u);
    for (const auto& piece : refused) {
        EXPECT_TRUE(*piece == ArcEnt());
        EXPECT_FALSE(AsArc(piece).m_startPtValid);
    }
}

struct ToPointsCase {
    const char* name;
    ArcEnt arc;
    double tol;
    bool result;
    std::size_t count;
};

// A facet's half angle is acos((radius - tol) / radius), and the count is the truncated quotient
// plus 1. Radius 10 at 0.05 gives 0.10004, so 1.5708 / 0.20008 = 7.85 becomes 8 facets and 9
// points. The unit circle gives 6.2832 / 0.63512 = 9.89, so 10 facets and 11 points. When one
// chord is enough, or the count is unusable as with a zero radius or NaN sweep, the two ends
// remain.
TEST(ArcEnt, ToPointsCountsFacetsFromTheSagitta) {
    const ToPointsCase cases[] = {
        {"radius 10 quarter at 0.05", MakeArc({}, 10.0, 0.0, kHalfPi), 0.05, true, 9},
        {"tolerance above the radius", MakeArc({}, 10.0, 0.0, kHalfPi), 20.0, true, 2},
        {"tolerance equal to the radius", MakeArc({}, 10.0, 0.0, kHalfPi), 10.0 + 5e-9, true, 2},
        {"tolerance below 1e-8", MakeArc({}, 10.0, 0.0, kHalfPi), 1e-9, false, 0},
        {"unit full circle at 0.05", MakeArc({}, 1.0, 0.0, kTwoPi), 0.05, true, 11},
        {"clockwise full circle from 1 rad", MakeArc({}, 1.0, 1.0, -kTwoPi), 0.05, true, 11},
        {"clockwise three quarters", MakeArc({}, 1.0, 0.0, -kThreeHalfPi), 0.05, true, 9},
        {"zero radius", MakeArc({}, 0.0, 0.0, kHalfPi), 0.05, true, 2},
        {"NaN sweep", MakeArc({}, 1.0, 0.0, kNaN), 0.05, true, 2},
    };
    for (const ToPointsCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointList list;
        // Shows that the list is emptied even when the tolerance is refused, where the expected
        // count is 0.
        list.push_back({7, 7, 7});
        EXPECT_EQ(c.arc.ToPoints(c.tol, list), c.result);
        ASSERT_EQ(list.m_points.size(), c.count);
        // With a NaN sweep the end point is NaN as well and coincides with nothing, so just the
        // count is checked.
        if (c.count > 0 && !std::isnan(c.arc.m_sweepAngle)) {
            EXPECT_TRUE(PointsCoincide(list.m_points.front(), c.arc.StartPt()));
            EXPECT_TRUE(PointsCoincide(list.m_points.back(), c.arc.EndPt()));
        }
    }
}

// False does not mean an empty list here: the capped walk still covers the whole circle up to its
// end, with kMaxFacets lines or one more point. A tolerance below 1e-8 also returns false but
// leaves nothing.
TEST(ArcEnt, ToPointsCapsTheFacetCountAndSaysSo) {
    // Tolerance 1e-8 on radius 1e6 would need some 22 million facets.
    const ArcEnt huge = MakeArc({}, 1e6, 0.0, kTwoPi);
    PointList list;
    EXPECT_FALSE(huge.ToPoints(1e-8, list));
    EXPECT_EQ(list.m_points.size(), static_cast<std::size_t>(kMaxFacets + 1));
    EXPECT_TRUE(PointsCoincide(list.m_points.back(), huge.EndPt()));
    std::vector<std::shared_ptr<ProfileEnt>> lines;
    EXPECT_FALSE(huge.ToLineEnts(1e-8, lines, false, false));
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kMaxFacets));
}

// Near 1e20 neighbouring doubles are 16384 apart, so adding a step of about 0.26 is lost and theta
// may never pass the end. The visit bound in WalkFacetAngles then stops the loop. The quarter at
// 0.01 asks for 6 facets, so 64 is a loose limit.
TEST(ArcEnt, FacetWalksEndForStartAnglesThatWereNeverNormalised) {
    // Loaded as stored: adding a step no longer changes the start angle.
    for (double sweep : {kHalfPi, -kHalfPi}) {
        const ArcEnt arc = MakeArc({}, 1.0, 1e20, sweep);
        PointList list;
        EXPECT_TRUE(arc.ToPoints(0.01, list));
        EXPECT_LE(list.m_points.size(), 64u);
        std::vector<std::shared_ptr<ProfileEnt>> lines;
        arc.ToLineEnts(0.01, lines, false, false);
        EXPECT_LE(lines.size(), 64u);
    }
}

TEST(ArcEnt, ToLineEnts) {
    ArcEnt quarter = QuarterArc();
    quarter.m_level = 3;
    quarter.m_color = -2;
    // Starts with a foreign entry, so the count of 4 also shows that earlier contents are dropped.
    std::vector<std::shared_ptr<ProfileEnt>> lines{quarter.Clone()};
    EXPECT_TRUE(quarter.ToLineEnts(kPi / 8, lines, true, false));
    ASSERT_EQ(lines.size(), 4u);
    for (const auto& line : lines) {
        ASSERT_EQ(line->EntType(), kLineEntType);
        EXPECT_EQ(line->m_level, 3);
        // The negative colour reaches the lines unchanged, unlike in Clone, where an unset value
        // gives way to the default.
        EXPECT_EQ(line->m_color, -2);
    }
    ExpectExact(lines.front()->StartPt(), {1, 0, 0});
    ExpectExact(lines.back()->EndPt(), {0, 1, 0});

    // An angular step of pi makes a half angle of 0; tolerances below 1e-8 fail too.
    EXPECT_FALSE(quarter.ToLineEnts(kPi, lines, true, false));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(quarter.ToLineEnts(5e-9, lines, false, false));
    EXPECT_TRUE(lines.empty());

    // Within the tolerance of its chord the arc becomes one line.
    EXPECT_TRUE(quarter.ToLineEnts(2.0, lines, false, false));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(*lines[0] == LineEnt({1, 0, 0}, {0, 1, 0}));
    EXPECT_EQ(lines[0]->m_color, -2);
}

// The result must not depend on keepFullTurn or on where the circle starts, including 5.5, from
// where a counter-clockwise walk crosses angle 0. If the end were normalised back onto the start
// without being placed one turn on, the walk would stop at once.
TEST(ArcEnt, ToLineEntsOfAFullCircleCloseOnTheStart) {
    for (double start : {0.0, 1.0, kHalfPi, 5.5}) {
        for (double sweep : {kTwoPi, -kTwoPi}) {
            for (bool keepFullTurn : {false, true}) {
                SCOPED_TRACE(testing::Message() << start << " " << sweep << " " << keepFullTurn);
                const ArcEnt circle = MakeArc({3, 4, 1}, 1.0, start, sweep);
                std::vector<std::shared_ptr<ProfileEnt>> lines;
                EXPECT_TRUE(circle.ToLineEnts(0.05, lines, false, keepFullTurn));
                ASSERT_EQ(lines.size(), 10u);
                ExpectExact(lines.front()->StartPt(), circle.StartPt());
                // The last angle is reached by repeated addition, so closure is checked within the
                // point tolerance rather than exactly.
                EXPECT_TRUE(PointsCoincide(lines.back()->EndPt(), circle.StartPt()));
            }
        }
    }
}

TEST(ArcEnt, ToStringWritesPointsAndDefiningValues) {
    ArcEnt quarter = QuarterArc();
    EXPECT_EQ(quarter.ToString(),
              L"Arc:\n\tS: (1.000000, 0.000000, 0.000000)\n\tE: (0.000000, 1.000000, 0.000000)"
              L"\n\tD: C(0.000000, 0.000000, 0.000000), R(1.000000), StA(0.000000), "
              L"SwA(1.570796)");
    // Writing the two end points goes through the caches and leaves both filled.
    EXPECT_TRUE(quarter.m_startPtValid && quarter.m_endPtValid);
}

// Random arcs, counter-clockwise and clockwise, of every sweep up to a full turn.
std::vector<ArcEnt> RandomArcs(std::uint64_t seed, int count) {
    // A fixed seed makes a failing arc come back on the next run.
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<ArcEnt> arcs;
    for (int i = 0; i < count; ++i) {
        const VectorEnt centre((unit(rng) - 0.5) * 200, (unit(rng) - 0.5) * 200, (unit(rng) - 0.5) * 20);
        // The product of two draws favours small radii, while the 0.01 keeps the radius well above
        // the 1e-5 that counts as zero.
        const double radius = 0.01 + 50 * unit(rng) * unit(rng);
        // The size lies between 0.01 and a full turn, far from the near-zero sweeps for which
        // CalcParameter gives 0.
        const double sweep = (unit(rng) < 0.5 ? -1 : 1) * (0.01 + (kTwoPi - 0.01) * unit(rng));
        arcs.push_back(MakeArc(centre, radius, NormalizeAngle(kTwoPi * unit(rng)), sweep));
    }
    return arcs;
}

TEST(ArcEntProperty, CalcParameterInvertsCalcPoint) {
    for (const ArcEnt& arc : RandomArcs(11, 400)) {
        // The ends are left out of the inverse check: on a nearly full turn they almost meet, and
        // rounding could place the point at the other one. They are compared as points after the
        // loop.
        for (double t : {0.01, 0.25, 0.5, 0.9, 0.99}) {
            const VectorEnt p = arc.CalcPoint(t);
            EXPECT_NEAR(p.Distance(arc.m_center), arc.m_radius, 1e-12 * (1 + arc.m_radius));
            EXPECT_NEAR(arc.CalcParameter(p), t, 1e-9) << arc.ToString();
            double distSq = -1;
            EXPECT_TRUE(PointsCoincide(arc.CalcClosestPoint(p, distSq), p));
        }
        EXPECT_TRUE(PointsCoincide(arc.CalcPoint(0.0), arc.StartPt()));
        EXPECT_TRUE(PointsCoincide(arc.CalcPoint(1.0), arc.EndPt()));
    }
}

TEST(ArcEntProperty, ChordsStayWithinTheTolerance) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const ArcEnt& arc : RandomArcs(12, 300)) {
        // Between 0.0001 and 0.0501 of the radius. Even radius 0.01 then gives at least 1e-6,
        // above the refusal limit of 1e-8, and a full turn needs some 223 facets, far below the
        // cap.
        const double tol = arc.m_radius * (1e-4 + 0.05 * unit(rng));
        PointList list;
        ASSERT_TRUE(arc.ToPoints(tol, list));
        ASSERT_GE(list.m_points.size(), 2u);
        const FacetCount facets =
            CountFacets(arc.m_sweepAngle, std::acos((arc.m_radius - tol) / arc.m_radius));
        EXPECT_EQ(list.m_points.size(), static_cast<std::size_t>(facets.count + 1));
        EXPECT_TRUE(PointsCoincide(list.m_points.front(), arc.StartPt()));
        EXPECT_TRUE(PointsCoincide(list.m_points.back(), arc.EndPt()));
        for (std::size_t i = 1; i < list.m_points.size(); ++i) {
            const VectorEnt& a = list.m_points[i - 1];
            const VectorEnt& b = list.m_points[i];
            // Sagitta: how far the chord's middle lies inside the circle.
            const double sagitta = arc.m_radius - ((a + b) * 0.5).Distance(arc.m_center);
            // Because the count is truncated and then raised by 1, a step is no longer than the
            // chord whose sagitta equals the tolerance. The small terms allow for rounding.
            EXPECT_LE(sagitta, tol * (1 + 1e-9) + 1e-12);
            // Parameters must not fall from one point to the next, which proves the order of
            // travel for both senses.
            EXPECT_GT(arc.CalcParameter(b), arc.CalcParameter(a) - 1e-12);
        }
        std::vector<std::shared_ptr<ProfileEnt>> lines;
        ASSERT_TRUE(arc.ToLineEnts(tol, lines, false, false));
        ExpectExact(lines.front()->StartPt(), arc.StartPt());
        EXPECT_TRUE(PointsCoincide(lines.back()->EndPt(), arc.EndPt()));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Exact equality, not coincidence: neighbouring lines share their point, so the chain
            // has no gaps.
            ExpectExact(lines[i]->StartPt(), lines[i - 1]->EndPt());
        }
    }
}

// Compares the closed-form answer with a dense sampling of the same arc. The samples lie on the
// arc, so none may be nearer than the point returned, apart from rounding.
TEST(ArcEntProperty, ClosestPointIsNoFartherThanAnySample) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const ArcEnt& arc : RandomArcs(16, 150)) {
        PointList samples;
        ASSERT_TRUE(arc.ToPoints(arc.m_radius * 1e-4, samples));
        for (int k = 0; k < 5; ++k) {
            // The points fill a square reaching two radii from the centre each way, so they fall
            // inside and outside the circle and within and beyond the span.
            const VectorEnt p = arc.m_center + VectorEnt(unit(rng), unit(rng), 0.0) * (2 * arc.m_radius);
            double distSq = -1;
            const VectorEnt closest = arc.CalcClosestPoint(p, distSq);
            EXPECT_NEAR(distSq, DistanceSquared(p, closest), 1e-12 * (1 + distSq));
            EXPECT_NEAR(arc.CalcDistance(p), std::sqrt(distSq), 1e-12 * (1 + distSq));
            for (const VectorEnt& s : samples.m_points) {
                EXPECT_LE(distSq, DistanceSquared(p, s) * (1 + 1e-9) + 1e-15);
            }
        }
    }
}

} // namespace

/*
 * Table-driven checks of the plane geometry calls: intersecting lines, offsetting a line,
 * projecting a point and building an arc. The cases give the input, the expected success flag and
 * the expected outputs. Outputs are filled with marker values before the call, so a failing case
 * also proves that nothing was written.
 */
#include "HostFixture.h"

#include "host/HostCoreBase.h"
#include "host/SysTypes.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

using PlaneConstructionTest = HostFixture;

constexpr double kPi = std::numbers::pi;
// Marks an output that was not written; no successful case expects this point.
constexpr p_2d kUntouched{-111, -222};

void ExpectPoint(const p_2d& actual, const p_2d& expected, double within = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, within);
    EXPECT_NEAR(actual.y, expected.y, within);
}

TEST_F(PlaneConstructionTest, LinesIntersectAsInfiniteLines) {
    struct Case {
        std::string name;
        l_2d first;
        l_2d second;
        bool ok;
        p_2d point;
        double firstT;
        double secondT;
    };
    // The parameters run from 0 at a line's start to 1 at its end and go on beyond both. In
    // "beyond both ends", 2.5 steps of (1, 1) from (0, 0) and 2.5 steps of (-1, 1) from (5, 0)
    // meet at (2.5, 2.5). A line of 0.00004 is below the default tol of 0.00005 and counts as
    // having no direction.
    const Case cases[] = {
        {"crossing inside", {{0, 0}, {4, 0}}, {{1, -1}, {1, 3}}, true, {1, 0}, 0.25, 0.25},
        {"beyond both ends", {{0, 0}, {1, 1}}, {{5, 0}, {4, 1}}, true, {2.5, 2.5}, 2.5, 2.5},
        {"before the start", {{0, 0}, {1, 0}}, {{-3, 2}, {-3, 1}}, true, {-3, 0}, -3, 2},
        {"parallel", {{0, 0}, {1, 0}}, {{0, 1}, {5, 1}}, false, kUntouched, -1, -1},
        {"same line", {{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}, false, kUntouched, -1, -1},
        {"zero length", {{0, 0}, {0, 0}}, {{1, -1}, {1, 1}}, false, kUntouched, -1, -1},
        {"shorter than tol", {{0, 0}, {0, 0.00004}}, {{1, -1}, {1, 1}}, false, kUntouched, -1, -1},
    };
    for (const Case& c : cases) {
        p_2d point = kUntouched;
        double firstT = -1;
        double secondT = -1;
        // Starts as the opposite of the expected flag, so a call that never sets it fails the
        // test.
        bool ok = !c.ok;
        l_ints(c.first, c.second, point, firstT, secondT, ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        ExpectPoint(point, c.point);
        EXPECT_NEAR(firstT, c.firstT, 1e-12) << c.name;
        EXPECT_NEAR(secondT, c.secondT, 1e-12) << c.name;
    }
}

TEST_F(PlaneConstructionTest, OffsetGoesToTheSideOfThePoint) {
    struct Case {
        std::string name;
        l_2d line;
        double distance;
        p_2d side;
        bool ok;
        l_2d out;
    };
    const l_2d untouched{kUntouched, kUntouched};
    // The side point picks the side and nothing else; it may lie past the line's end, as (30,
    // -0.5) does. For "slanted" the direction is (0.6, 0.8) and its left normal (-0.8, 0.6), so a
    // distance of 5 moves both ends by (-4, 3). A point on the line's extension picks no side and
    // fails.
    const Case cases[] = {
        {"left", {{0, 0}, {10, 0}}, 2, {3, 5}, true, {{0, 2}, {10, 2}}},
        {"right", {{0, 0}, {10, 0}}, 2, {30, -0.5}, true, {{0, -2}, {10, -2}}},
        {"vertical, left of it", {{10, 10}, {10, 0}}, 2, {0, 0}, true, {{8, 10}, {8, 0}}},
        {"slanted", {{0, 0}, {3, 4}}, 5, {0, 10}, true, {{-4, 3}, {-1, 7}}},
        {"side point on the line", {{0, 0}, {10, 0}}, 2, {20, 0}, false, untouched},
        {"zero length", {{1, 1}, {1, 1}}, 2, {0, 0}, false, untouched},
    };
    for (const Case& c : cases) {
        l_2d out = untouched;
        bool ok = !c.ok;
        l_offset(c.line, c.distance, c.side, out, ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        ExpectPoint(out.e1, c.out.e1);
        ExpectPoint(out.e2, c.out.e2);
    }
}

TEST_F(PlaneConstructionTest, ProjectionParameterIsUnbounded) {
    struct Case {
        p_2d point;
        l_2d line;
        bool ok;
        p_2d foot;
        double t;
    };
    // The foot may lie outside the line. In the third case the line runs down from y 10 to 0, so y
    // 30 gives t = (30 - 10) / -10 = -2.
    const Case cases[] = {
        {{8, 2}, {{0, 0}, {10, 0}}, true, {8, 0}, 0.8},
        {{-5, 7}, {{0, 0}, {10, 0}}, true, {-5, 0}, -0.5},
        {{0, 30}, {{10, 10}, {10, 0}}, true, {10, 30}, -2},
        {{1, 1}, {{2, 2}, {2, 2}}, false, kUntouched, -9},
    };
    for (const Case& c : cases) {
        p_2d foot = kUntouched;
        double t = -9;
        bool ok = !c.ok;
        proj_pt_ln(c.point, c.line, foot, t, ok);
        EXPECT_EQ(ok, c.ok);
        ExpectPoint(foot, c.foot);
        EXPECT_NEAR(t, c.t, 1e-12);
    }
}

TEST_F(PlaneConstructionTest, ArcRunsFromStartToEndInItsDirection) {
    struct Case {
        std::string name;
        p_2d start;
        p_2d end;
        p_2d centre;
        bool clockwise;
        bool ok;
        double radius;
        double startAngle;
        double sweep;
    };
    // The sweep is positive counter-clockwise and negative clockwise. From (8, 0) about (8, 2) the
    // start angle is 1.5 pi and the end angle 0, hence +0.5 pi one way and -1.5 pi the other.
    // Equal ends give a full turn, not an empty arc. The end at 1.01 misses the radius of 1 by
    // 0.01, more than the 0.001 passed in.
    const Case cases[] = {
        {"quarter counter-clockwise", {8, 0}, {10, 2}, {8, 2}, false, true, 2, 1.5 * kPi, 0.5 * kPi},
        {"three quarters clockwise", {8, 0}, {10, 2}, {8, 2}, true, true, 2, 1.5 * kPi, -1.5 * kPi},
        {"half through the seam", {0, -1}, {0, 1}, {0, 0}, false, true, 1, 1.5 * kPi, kPi},
        {"equal ends a full turn", {3, 0}, {3, 0}, {0, 0}, false, true, 3, 0, 2 * kPi},
        {"equal ends clockwise", {0, 3}, {0, 3}, {0, 0}, true, true, 3, 0.5 * kPi, -2 * kPi},
        {"end off the circle", {1, 0}, {0, 1.01}, {0, 0}, false, false, -1, -1, -1},
        {"zero radius", {1, 1}, {1, 1}, {1, 1}, false, false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        a_2d arc{kUntouched, -1, -1, -1};
        bool ok = !c.ok;
        constr_arc_new(c.start, c.end, c.centre, c.clockwise, 0.001, arc, ok);
        EXPECT_EQ(ok, c.ok) << c.name;
        // After a failure the centre must still hold the marker, just as radius and angles keep
        // their -1.
        ExpectPoint(arc.c, c.ok ? c.centre : kUntouched);
        EXPECT_NEAR(arc.r, c.radius, 1e-12) << c.name;
        EXPECT_NEAR(arc.sa, c.startAngle, 1e-12) << c.name;
        EXPECT_NEAR(arc.sw, c.sweep, 1e-12) << c.name;
    }
}

} // namespace

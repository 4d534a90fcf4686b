// Sampling of host lines, arcs and splines into points.
#include "peloconversions.h"

#include "FreshHost.h"

#include "host/HostApp.h"
#include "host/HostCurveSurfGeom.h"
#include "profile/ArcEnt.h"
#include "profile/LineEnt.h"

#include <cmath>
#include <limits>

namespace {

using HostSamplingTest = FreshHost;

constexpr double kPi = 3.141592653589793;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A cubic wave in the XY plane, two pieces, over [1, 3].
ent Wave() {
    return HostTest::SplineRecord(
        NB_ID, 3, {{0, 0, 0}, {1, 2, 0}, {2, -2, 0}, {3, 0, 0}, {4, 2, 0}, {5, 2, 1}, {6, 0, 1}}, 1.0, 3.0);
}

// A rising cubic bow that turns one way only, two pieces, over [1, 3].
ent Bow() {
    return HostTest::SplineRecord(
        NB_ID, 3, {{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 3, 1}, {7, 3, 2}, {8, 2, 2}, {9, 0, 2}}, 1.0, 3.0);
}

// Straight spline of the given length along x.
ent StraightSpline(double length) {
    return HostTest::SplineRecord(S_ID, 1, {{0, 0, 0}, {length, 0, 0}});
}

TEST_F(HostSamplingTest, LinePointsFollowTheSpacing) {
    ent line = HostTest::LineRecord({0, 0, 0}, {6, 0, 8}); // length 10
    struct Case {
        double spacing;
        std::vector<double> ts;
    };
    // The step count is the length over the spacing, rounded up, and the line is then cut evenly:
    // 10 / 3 gives 4 steps of 2.5 and 10 / 4 gives 3. A spacing beyond the length still leaves one
    // step. At 10 - 5e-9 the quotient lies just above 1, and a plain rounding up would make two
    // steps of it; the expected single step shows that so small an excess is ignored.
    for (const Case& c :
         {Case{3, {0, 0.25, 0.5, 0.75, 1}}, Case{2.5, {0, 0.25, 0.5, 0.75, 1}}, Case{10, {0, 1}},
          Case{10 - 5e-9, {0, 1}}, Case{25, {0, 1}}, Case{4, {0, 1.0 / 3, 2.0 / 3, 1}}}) {
        const PointList points = HostLineEntToPoints(line, c.spacing);
        EXPECT_FALSE(points.m_flag);
        ASSERT_EQ(points.m_points.size(), c.ts.size()) << c.spacing;
        for (std::size_t i = 0; i < c.ts.size(); ++i) {
            EXPECT_NEAR(points.m_points[i].x, 6 * c.ts[i], 1e-12) << c.spacing;
            EXPECT_NEAR(points.m_points[i].z, 8 * c.ts[i], 1e-12) << c.spacing;
        }
        // The end point must be the stored one exactly, with no rounding from the step arithmetic,
        // so that neighbouring curves still meet.
        EXPECT_EQ(points.m_points.back().x, 6.0);
        EXPECT_EQ(points.m_points.back().z, 8.0);
    }
}

TEST_F(HostSamplingTest, UnusableSpacingsAndTolerancesGiveNoPoints) {
    ent line = HostTest::LineRecord({0, 0, 0}, {10, 0, 0});
    ent arc = HostTest::ArcRecord({0, 0, 0}, 5, 0, kPi, 1);
    ent spline = Wave();
    // A spacing of 1e-9 is positive and finite, but on the line of length 10 it would ask for 1e10
    // steps, so it is refused like zero, negative and non-finite values. The result is an empty
    // list, not a fallback to the two ends.
    for (const double spacing : {0.0, -1.0, kNaN, kInf, 1e-9}) {
        EXPECT_TRUE(HostLineEntToPoints(line, spacing).m_points.empty()) << spacing;
        EXPECT_TRUE(HostArcEntToPoints(arc, 0.01, spacing).m_points.empty()) << spacing;
        EXPECT_TRUE(HostSplineEntToPoints(spline, 0.01, spacing).m_points.empty()) << spacing;
    }
    // The lower limit of the tolerance lies just above 9e-9: 1e-8 is still accepted in the test of
    // the pass limit below.
    for (const double chordTol : {0.0, -0.1, 9e-9, kNaN}) {
        EXPECT_TRUE(HostArcEntToPoints(arc, chordTol, 1.0).m_points.empty()) << chordTol;
        EXPECT_TRUE(HostSplineEntToPoints(spline, chordTol, 1.0).m_points.empty()) << chordTol;
    }
    // A spline needs t0 < t1. Swapping gives the range 3 to 1, and the second record gets the
    // empty range 1 to 1; neither is reordered or reduced to a point.
    ent backwards = Wave();
    std::swap(backwards.u.sp.t0, backwards.u.sp.t1);
    EXPECT_TRUE(HostSplineEntToPoints(backwards, 0.01, 1.0).m_points.empty());
    ent flat = Wave();
    flat.u.sp.t1 = flat.u.sp.t0;
    EXPECT_TRUE(HostSplineEntToPoints(flat, 0.01, 1.0).m_points.empty());
}

TEST_F(HostSamplingTest, ArcPointsBySpacingOrByChordTolerance) {
    // Radius 10, half circle: length 10 pi. Half chord at tolerance 0.1 is sqrt(1.99) = 1.41.
    ent arc = HostTest::ArcRecord({1, 2, 3}, 10, 0, kPi, 1);
    const PointList bySpacing = HostArcEntToPoints(arc, 0.1, 10 * kPi / 12); // 2 * 1.41 > 2.62: twelve steps
    ASSERT_EQ(bySpacing.m_points.size(), 13u);
    for (std::size_t i = 0; i < 13; ++i) {
        const double angle = kPi * static_cast<double>(i) / 12;
        EXPECT_NEAR(bySpacing.m_points[i].x, 1 + 10 * std::cos(angle), 1e-12);
        EXPECT_NEAR(bySpacing.m_points[i].y, 2 + 10 * std::sin(angle), 1e-12);
        EXPECT_EQ(bySpacing.m_points[i].z, 3.0);
    }
    // The profile arc is the reference for the second way of sampling. When the chord tolerance
    // asks for shorter steps than the spacing, the host function must give the very points of
    // ArcEnt::ToPoints, so x is compared without a tolerance.
    ArcEnt same;
    same.m_center = {1, 2, 3};
    same.m_radius = 10;
    same.m_sweepAngle = kPi;
    PointList byTolerance;
    ASSERT_TRUE(same.ToPoints(0.1, byTolerance));
    const PointList coarse = HostArcEntToPoints(arc, 0.1, 4.0); // 2 * 1.41 < 4
    ASSERT_EQ(coarse.m_points.size(), byTolerance.m_points.size());
    for (std::size_t i = 0; i < coarse.m_points.size(); ++i)
        EXPECT_EQ(coarse.m_points[i].x, byTolerance.m_points[i].x);
    // A maximum spacing beyond the arc's length is cut to it: one step, the two ends.
    ent small = HostTest::ArcRecord({0, 0, 0}, 1, 0, 0.1, 1);
    // The arc is 0.1 long and the chord for tolerance 0.1 is 2 * sqrt(0.19) = 0.87. Compared with
    // 50 the chord would be the shorter and decide the steps; compared with the cut spacing of 0.1
    // it is the longer, so the spacing decides and gives one step.
    const PointList ends = HostArcEntToPoints(small, 0.1, 50.0);
    ASSERT_EQ(ends.m_points.size(), 2u);
    EXPECT_NEAR(ends.m_points[1].y, std::sin(0.1), 1e-15);
}

TEST_F(HostSamplingTest, ArcPointsOffTheTopViewAreTurnedIntoWorld) {
    ent top = HostTest::ArcRecord({0, 0, 4}, 2, 0, kPi / 2, 1);
    ent front = HostTest::ArcRecord({0, 0, 4}, 2, 0, kPi / 2, 2);
    const PointList inTop = HostArcEntToPoints(top, 0.01, 0.5);
    const PointList inFront = HostArcEntToPoints(front, 0.01, 0.5);
    ASSERT_EQ(inTop.m_points.size(), inFront.m_points.size());
    for (std::size_t i = 0; i < inTop.m_points.size(); ++i) {
        // The arc in view 1 has the same view coordinates as the one in view 2, and the top view's
        // coordinates are world coordinates. Turning its points by the frame of view 2 therefore
        // gives the expected world points, equal to the last bit when the sampler uses the same
        // transformation.
        p_3d world{inTop.m_points[i].x, inTop.m_points[i].y, inTop.m_points[i].z};
        view_to_world(world, ViewNo(2), world);
        EXPECT_EQ(inFront.m_points[i].x, world.x);
        EXPECT_EQ(inFront.m_points[i].y, world.y);
        EXPECT_EQ(inFront.m_points[i].z, world.z);
    }
    EXPECT_NEAR(inFront.m_points.back().z, 2.0, 1e-12); // view y is world z
}

TEST_F(HostSamplingTest, ArcPointsOfAViewWithoutAFrameAreNotPassedOffAsWorld) {
    // Without a frame the points could only be returned in view coordinates, which a caller could
    // not tell from world ones. An empty list is the answer instead.
    for (const short view : {0, 999, -1}) {
        ent arc = HostTest::ArcRecord({0, 0, 4}, 2, 0, kPi / 2, view);
        EXPECT_TRUE(HostArcEntToPoints(arc, 0.01, 0.5).m_points.empty()) << view;
        EXPECT_TRUE(HostArcEntToPoints(arc, 0.01, 50.0).m_points.empty()) << view; // by chord tolerance
    }
}

TEST_F(HostSamplingTest, ShortSplinesGetTenStepsAboveTheMinimumLength) {
    // Straight splines need no refinement, so the counts are those of the uniform steps.
    struct Case {
        bool metric;
        double length, spacing;
        std::size_t points;
    };
    // Above the minimum length a spline gets at least ten steps: 10 / 2.5 would be 4 and is raised
    // to 10, while 10 / 0.5 = 20 and 10 / 0.3, rounded up to 34, stand. The minimum depends on the
    // unit: 0.005 is above it in inches and below it in metric, where a single step remains. At
    // 5e-6 even that step goes and one point is left.
    for (const Case& c : {Case{false, 0.005, 1.0, 11}, Case{true, 0.005, 1.0, 2}, Case{false, 0.0005, 1.0, 2},
                          Case{false, 5e-6, 1.0, 1}, Case{false, 10.0, 2.5, 11}, Case{false, 10.0, 0.5, 21},
                          Case{false, 10.0, 0.3, 35}}) {
        HostTest::SetMetric(c.metric);
        ent spline = StraightSpline(c.length);
        const PointList points = HostSplineEntToPoints(spline, 0.001, c.spacing);
        ASSERT_EQ(points.m_points.size(), c.points) << c.length << " " << c.spacing;
        EXPECT_EQ(points.m_points.front().x, 0.0);
        // A single point is the start, which lies 5e-6 from the end, so the end can be checked
        // only from two points on.
        if (c.points > 1) {
            EXPECT_NEAR(points.m_points.back().x, c.length, 1e-15);
        }
    }
}

// Every chord of the polyline stays within the tolerance of the spline, checked at many points of it.
void ExpectWithinChordTolerance(ent& spline, const PointList& points, double chordTol) {
    // An ASSERT leaves only this helper, not the calling test. Two points are the least that form
    // a chord; with fewer, the loop below would find no distance at all.
    ASSERT_GE(points.m_points.size(), 2u);
    const double t0 = spline.u.sp.t0;
    const double t1 = spline.u.sp.t1;
    for (int i = 0; i <= 5000; ++i) {
        p_3d onCurve{};
        ASSERT_TRUE(pt_on_ent_from_t(onCurve, t0 + (t1 - t0) * i / 5000, spline));
        const VectorEnt q{onCurve.x, onCurve.y, onCurve.z};
        double nearest = std::numeric_limits<double>::infinity();
        // The curve point is measured against every chord, because its parameter does not tell
        // which chord it belongs to. The smallest distance counts, with five percent of slack on
        // the tolerance.
        for (std::size_t k = 1; k < points.m_points.size(); ++k) {
            const LineEnt chord(points.m_points[k - 1], points.m_points[k]);
            nearest = std::min(nearest, chord.CalcDistance(q));
        }
        ASSERT_LE(nearest, chordTol * 1.05) << "curve point " << i;
    }
}

TEST_F(HostSamplingTest, SplinePolylineStaysWithinTheChordTolerance) {
    for (const double chordTol : {0.05, 0.001, 1e-5}) {
        // A curve that turns one way only does not cross a chord between the chord's ends. On a
        // wave the middle of a piece can lie on its chord while the curve bulges out on both
        // sides, so a check at midpoints would say little about the rest.
        ent spline = Bow();
        const PointList points = HostSplineEntToPoints(spline, chordTol, 1.0);
        ExpectWithinChordTolerance(spline, points, chordTol);
        p_3d start{};
        p_3d end{};
        ASSERT_TRUE(curve_endpoints(spline, start, end));
        EXPECT_EQ(points.m_points.front().x, start.x);
        EXPECT_NEAR(points.m_points.back().x, end.x, 1e-12);
    }
}

TEST_F(HostSamplingTest, RefinementStopsAtItsPassLimitKeepingThePoints) {
    // At a chord tolerance of 1e-8 every midpoint deviates by less than 1e-8 from it, so every pass inserts
    // points: only the pass limit ends the refinement, with the points found.
    ent wave = Wave();
    const PointList points = HostSplineEntToPoints(wave, 1e-8, 1.0);
    const PointList uniform = HostSplineEntToPoints(wave, 1e-2, 1.0);
    ASSERT_GT(points.m_points.size(), 1000u);
    // A pass can at most halve each step, and twelve halvings make 4096 pieces of one. The list at
    // 1e-2 has at least the uniform steps, so its step count times 4096, plus the start point, is
    // an upper bound.
    ASSERT_LE(points.m_points.size(), (uniform.m_points.size() - 1) * 4096 + 1);
    EXPECT_EQ(points.m_points.front().x, uniform.m_points.front().x);
    EXPECT_EQ(points.m_points.back().x, uniform.m_points.back().x);
}

TEST_F(HostSamplingTest, AStepBelowTheHostToleranceStillEndsTheSampling) {
    // tol 0.5 on a parameter range of 2 with 500 steps: every t within tol of the end snaps to it.
    HostTest::SetTolerances(0.5, 0.0001, 0.001);
    ent spline = Wave();
    // 500 steps over the range 1 to 3 are 0.004 each, far below the tolerance of 0.5, so
    // parameters from 2.5 on already count as the end. The sampling must finish there with the
    // true end point instead of going on without progress.
    const PointList points = HostSplineEntToPoints(spline, 0.5, 0.01);
    ASSERT_FALSE(points.m_points.empty());
    p_3d start{};
    p_3d end{};
    ASSERT_TRUE(curve_endpoints(spline, start, end));
    EXPECT_EQ(points.m_points.back().x, end.x);
    EXPECT_LT(points.m_points.size(), 2000u);
}

TEST_F(HostSamplingTest, FailedHostEvaluationGivesNoPoints) {
    ent spline = Wave();
    HostTest::FailCall(HostTest::HostCall::LengthEnt);
    EXPECT_TRUE(HostSplineEntToPoints(spline, 0.01, 1.0).m_points.empty());
    // The 3 lets some evaluations succeed first, so the failure comes in the middle of the
    // sampling. The points found until then must be dropped, since a partial list would look like
    // a shorter curve.
    HostTest::FailCall(HostTest::HostCall::PtOnEntFromT, 3);
    EXPECT_TRUE(HostSplineEntToPoints(spline, 0.01, 1.0).m_points.empty());
    // A failed projection only leaves that chord unrefined.
    HostTest::FailCall(HostTest::HostCall::ProjPtOnEnt);
    EXPECT_FALSE(HostSplineEntToPoints(spline, 0.01, 1.0).m_points.empty());
}

} // namespace

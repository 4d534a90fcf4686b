/*
 * Checks the curve calls on spline, line and arc records: point at a parameter, end points, length
 * and projection. The main sample is an exact quarter circle, so results can be compared with
 * known values such as radius 1 and length pi / 2. Later tests feed malformed records and scripted
 * failures, where the calls must report failure, and finish with a stored spline used through a
 * chain.
 */
#include "HostFixture.h"

#include "host/HostApp.h"
#include "host/HostCurveSurfGeom.h"

#include <cmath>

namespace {

using SplineTest = HostFixture;
using HostTest::HostCall;

constexpr double kPi = 3.141592653589793;
const double kHalfRoot2 = std::sqrt(0.5);

// The quarter of the unit circle from (1, 0) to (0, 1) as one rational quadratic, over [2, 5].
ent QuarterCircle(std::int32_t type = NB_ID) {
    // The middle weight of sqrt(0.5) is what makes the curve a true circle. Halfway, x is (0.25 +
    // 0.5 w) / (0.5 + 0.5 w) = 0.707, the cosine of 45 degrees; with equal weights it would be
    // 0.75, a parabola.
    return HostTest::SplineRecord(type, 2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2.0, 5.0,
                                  {1.0, kHalfRoot2, 1.0});
}

TEST_F(SplineTest, RationalPiecesTraceTheirCurveOverTheStoredRange) {
    for (const std::int32_t type : {S_ID, NB_ID}) {
        const ent quarter = QuarterCircle(type);
        for (int i = 0; i <= 20; ++i) {
            p_3d p{};
            // Parameters are in the stored range, from 2 to 5, not from 0 to 1.
            ASSERT_TRUE(pt_on_ent_from_t(p, 2.0 + 3.0 * i / 20, quarter));
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-14) << i;
            EXPECT_EQ(p.z, 0.0);
        }
        p_3d start{};
        p_3d end{};
        ASSERT_TRUE(curve_endpoints(quarter, start, end));
        EXPECT_NEAR(start.x, 1.0, 1e-15);
        EXPECT_NEAR(start.y, 0.0, 1e-15);
        EXPECT_NEAR(end.x, 0.0, 1e-15);
        EXPECT_NEAR(end.y, 1.0, 1e-15);
        // Parameters outside the range are clamped to it.
        p_3d before{};
        ASSERT_TRUE(pt_on_ent_from_t(before, -10.0, quarter));
        EXPECT_EQ(before.x, start.x);
        EXPECT_EQ(before.y, start.y);
        double length = 0.0;
        ASSERT_TRUE(length_ent(quarter, length));
        EXPECT_NEAR(length, kPi / 2, 1e-12);
    }
}

TEST_F(SplineTest, PiecesJoinAtTheirSharedControlPoints) {
    // Two linear pieces: (0,0,0) -> (2,0,0) over [0, 0.5], then up to (2,0,3) over [0.5, 1].
    const ent bent = HostTest::SplineRecord(S_ID, 1, {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}});
    struct Case {
        double t;
        p_3d expected;
    };
    // Each piece takes half of the range, so 0.75 is halfway along the second one and gives z 1.5.
    // The shared point at 0.5 must come out the same from either side.
    for (const Case& c : {Case{0.0, {0, 0, 0}}, Case{0.25, {1, 0, 0}}, Case{0.5, {2, 0, 0}},
                          Case{0.75, {2, 0, 1.5}}, Case{1.0, {2, 0, 3}}}) {
        p_3d p{};
        ASSERT_TRUE(pt_on_ent_from_t(p, c.t, bent));
        EXPECT_NEAR(p.x, c.expected.x, 1e-15) << c.t;
        EXPECT_NEAR(p.z, c.expected.z, 1e-15) << c.t;
    }
    double length = 0.0;
    ASSERT_TRUE(length_ent(bent, length));
    // The straight pieces add up to 2 + 3.
    EXPECT_NEAR(length, 5.0, 1e-12);
}

TEST_F(SplineTest, ProjectionFindsTheFootFromTheGuess) {
    const ent quarter = QuarterCircle();
    struct Case {
        p_3d point;
        double guess;
        p_3d foot;
    };
    const double c30 = std::cos(kPi / 6);
    // The first two points lie on the 30 degree ray, at radius 2 and 0.1 in the plane, so both
    // have the foot (cos 30, 0.5). The first is also lifted by 0.5, which must not move the foot.
    // The guess of 4.9 starts near the far end and still has to reach it.
    for (const Case& c :
         {Case{{2 * c30, 1.0, 0.5}, 2.1, {c30, 0.5, 0.0}}, Case{{0.1 * c30, 0.05, 0.0}, 4.9, {c30, 0.5, 0.0}},
          // Beyond the end: the foot stays at the end of the range.
          Case{{-1.0, 2.0, 0.0}, 3.0, {0.0, 1.0, 0.0}}}) {
        p_3d foot{};
        double t = 0.0;
        bool ok = false;
        proj_pt_on_ent(quarter, c.point, 0, c.guess, foot, t, ok, false);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(foot.x, c.foot.x, 1e-12);
        EXPECT_NEAR(foot.y, c.foot.y, 1e-12);
        EXPECT_NEAR(foot.z, c.foot.z, 1e-12);
        p_3d at{};
        // The returned parameter must lead back to the returned foot, so callers may use either.
        ASSERT_TRUE(pt_on_ent_from_t(at, t, quarter));
        EXPECT_NEAR(at.x, foot.x, 1e-15);
        EXPECT_GE(t, 2.0);
        EXPECT_LE(t, 5.0);
    }
}

TEST_F(SplineTest, LinesAndArcsHaveParametersAndLengthsToo) {
    ent line{};
    line.type = L_ID;
    line.u.li = {{0, 0, 0}, {3, 4, 0}};
    p_3d p{};
    ASSERT_TRUE(pt_on_ent_from_t(p, 0.5, line));
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, 2.0);
    double length = 0.0;
    ASSERT_TRUE(length_ent(line, length));
    EXPECT_EQ(length, 5.0);

    // A half circle of radius 2 in the front view (view y is world z).
    ent arc{};
    arc.type = A_ID;
    // The centre is in view coordinates, so it sits at world x 1, z 1. Half of the sweep points
    // along view y, and the radius of 2 puts the point at z 3.
    arc.u.ar.c = {1, 1, 0};
    arc.u.ar.r = 2.0;
    arc.u.ar.sa = 0.0;
    arc.u.ar.sw = kPi;
    arc.u.ar.view = 2;
    ASSERT_TRUE(pt_on_ent_from_t(p, 0.5, arc));
    EXPECT_NEAR(p.x, 1.0, 1e-15);
    EXPECT_NEAR(p.z, 3.0, 1e-15);
    ASSERT_TRUE(length_ent(arc, length));
    EXPECT_NEAR(length, 2 * kPi, 1e-15);
}

TEST_F(SplineTest, MalformedRecordsAndOtherTypesAreRefused) {
    ent flat = QuarterCircle();
    // An empty range, over which a parameter cannot be scaled to the piece.
    flat.u.sp.t1 = flat.u.sp.t0;
    ent weightless = QuarterCircle();
    weightless.u.sp.cp[1].w = 0.0;
    ent tooMany = QuarterCircle();
    // Degree 2 with this many segments would need more control points than the record can hold, so
    // the count has to be refused before the points are read.
    tooMany.u.sp.segments = kMaxSplineControlPoints;
    ent surface{};
    surface.type = SURF_ID;
    for (const ent& record : {flat, weightless, tooMany, surface}) {
        p_3d p{};
        double value = 0.0;
        bool ok = true;
        // 0.5 is outside the range of the quarter circle but would be clamped in a good record, so
        // the refusal comes from the record itself.
        EXPECT_FALSE(pt_on_ent_from_t(p, 0.5, record));
        EXPECT_FALSE(length_ent(record, value));
        EXPECT_FALSE(curve_endpoints(record, p, p));
        proj_pt_on_ent(record, p, 0, 0.5, p, value, ok, false);
        EXPECT_FALSE(ok);
    }
    // A piece of degree 2 needs three control points, and two are given.
    EXPECT_THROW(HostTest::SplineRecord(S_ID, 2, {{0, 0, 0}, {1, 0, 0}}), std::invalid_argument);
}

TEST_F(SplineTest, ScriptedFailures) {
    const ent quarter = QuarterCircle();
    // Failures are scripted per call and spent once: each of the three calls fails on its first
    // use, and the repeated pt_on_ent_from_t succeeds.
    HostTest::FailCall(HostCall::PtOnEntFromT);
    HostTest::FailCall(HostCall::LengthEnt);
    HostTest::FailCall(HostCall::ProjPtOnEnt);
    p_3d p{};
    double value = 0.0;
    bool ok = true;
    EXPECT_FALSE(pt_on_ent_from_t(p, 3.0, quarter));
    EXPECT_FALSE(length_ent(quarter, value));
    proj_pt_on_ent(quarter, {1, 1, 0}, 0, 3.0, p, value, ok, false);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(pt_on_ent_from_t(p, 3.0, quarter));
}

TEST_F(SplineTest, ChainEndsOfAStoredSpline) {
    // Stored first, because the chain refers to the spline by its id.
    const ent quarter = Store(QuarterCircle());
    CHAIN* chain = HostTest::MakeChain({{quarter.id, 1}});
    p_3d first{};
    ASSERT_EQ(chain_endpoint(chain, 0, first), 0);
    EXPECT_NEAR(first.y, 1.0, 1e-15); // reversed: the chain starts at the spline's end
    free_chain(&chain);
}

} // namespace

/*
 * Checks the surface adapter TrelixSurf, mostly through SurfProbe, together with the free
 * functions that evaluate and project on a raw surface record. A typical test describes a surface
 * in a SurfaceSetup, has Adapt store it in the test host and wrap it, calls the adapter, and
 * compares the result with closed-form values. The tests also read what the host recorded: its
 * stored entities, call counts and logged projection calls. Exact counts rely on each test
 * starting with an empty database and log. Projection needs CalcBoundingBox to have run first,
 * because the box decides whether the kernel is asked at all.
 */
#include "SurfaceFixture.h"

#include "hostmiscfncs.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

namespace {

using HostTest::SurfaceSetup;
using HostTest::SurfaceShape;

// Passed to ExpectVector where the expected value comes from trigonometry, a division or a sampled
// boundary; calls without it use that helper's own default.
constexpr double kNear = 1e-12;
constexpr double kPi = std::numbers::pi;

class TrelixSurfTest : public SurfaceFixture {};

VectorEnt ToVector(const HostPoint& p) {
    return {p.x, p.y, p.z};
}

TEST_F(TrelixSurfTest, PointsAndNormalsFollowTheClosedForms) {
    // Length of the patch's unscaled normal (0.2, -0.4, 1): 0.04 + 0.16 + 1 = 1.2.
    const double r = std::sqrt(1.2);
    struct Case {
        const char* what;
        SurfaceSetup setup;
        double u, v;
        VectorEnt point, normal;
    };
    // The parameter pairs avoid symmetric spots, so swapped u and v or a wrong sign would show.
    // The cylinder's normal points away from the axis, while the unit sphere's is minus the point
    // itself. The patch values fit z = -0.5 * (u * u + v * v): at (0.2, -0.4) that gives -0.1, and
    // the gradient gives a normal along (u, v, 1).
    const Case cases[] = {
        {"plane", Plane(), 0.25, 0.75, {0.25, 0.75, 0}, {0, 0, 1}},
        {"cylinder",
         Shape(SurfaceShape::Cylinder, 2, 0, kPi, 0, 1),
         0.5,
         0.3,
         {2 * std::cos(0.5), 2 * std::sin(0.5), 0.3},
         {std::cos(0.5), std::sin(0.5), 0}},
        {"sphere, normal inwards",
         Shape(SurfaceShape::Sphere, 1, -kPi, kPi, 0, kPi),
         0.4,
         1.0,
         {std::sin(1.0) * std::cos(0.4), std::sin(1.0) * std::sin(0.4), std::cos(1.0)},
         {-std::sin(1.0) * std::cos(0.4), -std::sin(1.0) * std::sin(0.4), -std::cos(1.0)}},
        {"patch",
         Shape(SurfaceShape::Patch, 0.5, -1, 1.3, -1, 1.3),
         0.2,
         -0.4,
         {0.2, -0.4, -0.1},
         {0.2 / r, -0.4 / r, 1 / r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SurfProbe surface = Adapt(c.setup);
        VectorEnt point, normal;
        ASSERT_TRUE(surface.CalcPoint(c.u, c.v, point));
        ASSERT_TRUE(surface.CalcNormal(c.u, c.v, normal));
        ExpectVector(point, c.point, kNear);
        ExpectVector(normal, c.normal, kNear);
        // The free functions get the same raw record the adapter holds, and their results are
        // compared with the adapter's rather than with the table, so the two paths must agree with
        // each other.
        HostPoint hostPoint, hostNormal;
        ASSERT_TRUE(CalcSurfacePoint(surface.SurfEnt().u.sf, c.u, c.v, hostPoint));
        ASSERT_TRUE(CalcSurfaceNormal(surface.SurfEnt().u.sf, c.u, c.v, hostNormal));
        ExpectVector(ToVector(hostPoint), point);
        ExpectVector(ToVector(hostNormal), normal);
    }
}

// Only the bit with value 4 counts. Flags 6 (4 + 2) and 0xFF contain it and flip the normal to -1,
// whereas 2 alone leaves it at +1, so a test for any nonzero flag would fail here.
TEST_F(TrelixSurfTest, TheFlagBitFourReversesTheNormal) {
    struct Case {
        std::uint8_t flags;
        double z;
    };
    for (const Case c : {Case{0, 1}, Case{4, -1}, Case{6, -1}, Case{2, 1}, Case{0xFF, -1}}) {
        SurfaceSetup setup = Plane();
        setup.flags = c.flags;
        const SurfProbe surface = Adapt(setup);
        VectorEnt normal;
        ASSERT_TRUE(surface.CalcNormal(0.5, 0.5, normal));
        ExpectVector(normal, {0, 0, c.z});
        HostPoint hostNormal;
        ASSERT_TRUE(CalcSurfaceNormal(surface.SurfEnt().u.sf, 0.5, 0.5, hostNormal));
        EXPECT_EQ(hostNormal.z, c.z) << int(c.flags);
    }
}

// At v = 0 the sphere's circle of latitude shrinks to a point, so the u derivative vanishes and
// gives no direction. This counts as success with a zero vector, not as a failure, so callers must
// not assume unit length after a true result. The 9s prove that the zeros were really written.
TEST_F(TrelixSurfTest, APoleHasTheZeroNormal) {
    const SurfProbe sphere = Adapt(Shape(SurfaceShape::Sphere, 3, 0, kPi, 0, kPi / 2));
    VectorEnt normal{9, 9, 9};
    EXPECT_TRUE(sphere.CalcNormal(1.0, 0.0, normal));
    ExpectVector(normal, {0, 0, 0});
    HostPoint hostNormal{9, 9, 9};
    EXPECT_TRUE(CalcSurfaceNormal(sphere.SurfEnt().u.sf, 1.0, 0.0, hostNormal));
    ExpectVector(ToVector(hostNormal), {0, 0, 0});
}

// A failed call still overwrites its output, and the defaults differ: the adapter's normal becomes
// (0, 0, 1), the free function's becomes (0, 0, 0). Code that moves from one to the other must not
// rely on the same fallback.
TEST_F(TrelixSurfTest, AFailedEvaluationLeavesTheDefaults) {
    const SurfProbe surface = Adapt(Plane());
    // Two routes to the same failure: u = 1.5 lies outside the plane's 0..1 range, while the
    // scripted round uses a valid u = 0.5 and makes the host's evaluation fail.
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted failure" : "outside the rectangle");
        const double u = scripted ? 0.5 : 1.5;
        VectorEnt point{9, 9, 9}, normal{9, 9, 9};
        HostPoint hostPoint{9, 9, 9}, hostNormal{9, 9, 9};
        // A scripted failure is used up by one host call, so it is armed again before each of the
        // four evaluations. Arming it once would let the later three succeed.
        if (scripted)
            HostTest::FailCall(HostTest::HostCall::EvalSurf);
        EXPECT_FALSE(surface.CalcPoint(u, 0.5, point));
        if (scripted)
            HostTest::FailCall(HostTest::HostCall::EvalSurf);
        EXPECT_FALSE(surface.CalcNormal(u, 0.5, normal));
        if (scripted)
            HostTest::FailCall(HostTest::HostCall::EvalSurf);
        EXPECT_FALSE(CalcSurfacePoint(surface.SurfEnt().u.sf, u, 0.5, hostPoint));
        if (scripted)
            HostTest::FailCall(HostTest::HostCall::EvalSurf);
        EXPECT_FALSE(CalcSurfaceNormal(surface.SurfEnt().u.sf, u, 0.5, hostNormal));
        ExpectVector(point, {0, 0, 0});
        ExpectVector(normal, {0, 0, 1});
        ExpectVector(ToVector(hostPoint), {0, 0, 0});
        ExpectVector(ToVector(hostNormal), {0, 0, 0});
    }
}

// The constructor does not throw on a line entity. It leaves an empty adapter whose getters can
// still be called: the id and view are 0 although the line was stored and view 1 was passed in,
// and the lists are empty.
TEST_F(TrelixSurfTest, ARecordThatIsNoSurfaceGivesAnUndefinedAdapter) {
    const ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    const TrelixSurf surface(line, kChord, 1);
    EXPECT_FALSE(surface.Defined());
    EXPECT_EQ(surface.EntId(), 0);
    EXPECT_EQ(surface.EntPtr(), nullptr);
    EXPECT_EQ(surface.ViewNumber(), 0);
    EXPECT_TRUE(surface.WorldBoundaries().empty());
    EXPECT_TRUE(surface.GetPointCloud(true).empty());
    EXPECT_EQ(surface.MaxU(), 0.0);

    // The counterpart: even an untrimmed surface has one world boundary, so an empty boundary list
    // is not the sign of a missing trim.
    const SurfProbe plane = Adapt(Plane());
    EXPECT_TRUE(plane.Defined());
    EXPECT_FALSE(plane.Trimmed());
    EXPECT_EQ(plane.WorldBoundaries().size(), 1u);
}

TEST_F(TrelixSurfTest, FlatNeedsBothFlatnessValuesStrictlyBelowTol) {
    struct Case {
        double first, second;
        bool flat;
    };
    // Each value is compared on its own. Twice tol / 2 adds up to tol and is still flat, while -1
    // with 2 * tol has a negative sum and is not; a test of the sum would get both wrong. A value
    // equal to tol already fails.
    for (const Case c : {Case{0, 0, true}, Case{tol, 0, false}, Case{0, tol, false},
                         Case{tol / 2, tol / 2, true}, Case{-1, 2 * tol, false}}) {
        SurfaceSetup setup = Plane();
        setup.flatness1 = c.first;
        setup.flatness2 = c.second;
        EXPECT_EQ(Adapt(setup).Flat(), c.flat) << c.first << " " << c.second;
    }
}

// Gives each projection test the unit square at z = 0 with its bounding box already computed.
class ProjectionTest : public TrelixSurfTest {
protected:
    void SetUp() override {
        TrelixSurfTest::SetUp();
        // The base SetUp has to come first, since Adapt stores the surface in the host. The box is
        // computed right after, as CalcProjectedPoint relies on it.
        surface = std::make_unique<SurfProbe>(Adapt(Plane()));
        surface->CalcBoundingBox();
    }

    // Reorders the arguments so that the ones most tests vary come first and the rest have
    // defaults. The bare false in the call is the switch for using the base surface, which has its
    // own test below.
    ProjectionStatus Project(const VectorEnt& point, bool closest, double maxDistance, double edgeTolerance,
                             SurfacePoint& out, bool useGivenUV = false, const UVPoint& start = {},
                             bool kernelFlag = false) {
        return surface->CalcProjectedPoint(point, start, useGivenUV, closest, kernelFlag, false, maxDistance,
                                           edgeTolerance, out);
    }

    std::unique_ptr<SurfProbe> surface;
};

// The square's box has no thickness, so the margins alone decide. The margin is 1e-8, and closest
// adds maxDistance to it: with maxDistance 1, a point at 1 + 0.5e-8 above still projects and one
// at 1 + 2e-8 is rejected without a kernel call. Points beside the square but inside the margin do
// reach the kernel, yet end as edge points because the nearest edge is within the edge tolerance
// of 1.
TEST_F(ProjectionTest, TheBoxWithItsMarginsDecidesWhetherTheKernelIsAsked) {
    struct Case {
        const char* what;
        VectorEnt point;
        bool closest;
        ProjectionStatus status;
        bool kernelAsked;
    };
    const Case cases[] = {
        {"just above, within 1e-8", {0.5, 0.5, 0.5e-8}, false, PROJECTION_PROJECTED, true},
        {"above, beyond 1e-8", {0.5, 0.5, 2e-8}, false, PROJECTION_NONE, false},
        {"below the box", {0.5, 0.5, -2e-8}, false, PROJECTION_NONE, false},
        {"closest, maxDistance plus 1e-8 above", {0.5, 0.5, 1 + 0.5e-8}, true, PROJECTION_PROJECTED, true},
        {"closest, beyond maxDistance plus 1e-8", {0.5, 0.5, 1 + 2e-8}, true, PROJECTION_NONE, false},
        {"beside the box within 1e-8: an edge point",
         {1 + 0.5e-8, 0.5, 0},
         false,
         PROJECTION_EDGE_POINT,
         true},
        {"beside the box beyond 1e-8", {-2e-8, 0.5, 0}, false, PROJECTION_NONE, false},
        {"closest, beside within maxDistance: an edge point",
         {1.5, 0.5, 0},
         true,
         PROJECTION_EDGE_POINT,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host's log keeps growing over the cases, so each case looks at the difference.
        const std::size_t before = HostTest::SurfaceProjections().size();
        SurfacePoint out;
        EXPECT_EQ(Project(c.point, c.closest, 1.0, 1.0, out), c.status);
        EXPECT_EQ(HostTest::SurfaceProjections().size() - before, c.kernelAsked ? 1u : 0u);
        // Holds for PROJECTION_NONE too: the surface pointer is set whatever the outcome, so it
        // cannot serve as a sign of a hit.
        EXPECT_EQ(out.m_surface, surface.get());
    }
}

// The output is filled with stale data first, to show that a kernel hit resets the list pointer
// and the normal. The normal is left at zero, so a caller who needs it must get it in a separate
// step. The distance of 2 equals maxDistance and is still accepted.
TEST_F(ProjectionTest, AKernelHitFillsThePointAndClearsTheNormal) {
    SurfacePointList someList;
    SurfacePoint out;
    out.m_pointList = &someList;
    out.m_normal = {1, 2, 3};
    ASSERT_EQ(Project({0.3, 0.4, 2}, true, 2.0, 0.5, out), PROJECTION_PROJECTED);
    EXPECT_EQ(out.m_surface, surface.get());
    EXPECT_EQ(out.m_pointList, nullptr);
    ExpectVector(out.m_point, {0.3, 0.4, 0});
    EXPECT_EQ(out.m_uv.u, 0.3);
    EXPECT_EQ(out.m_uv.v, 0.4);
    ExpectVector(out.m_normal, {0, 0, 0});
}

TEST_F(TrelixSurfTest, AHitJustBeyondMaxDistanceFallsToTheBoundary) {
    // Inside the half cylinder's box, 0.8 from its nearest point (0, 1, 0.5) and farther from its boundary.
    SurfProbe cylinder = Adapt(Shape(SurfaceShape::Cylinder, 1, 0, kPi, 0, 1));
    cylinder.CalcBoundingBox();
    const VectorEnt point{0, 0.2, 0.5};
    struct Case {
        double maxDistance;
        double edgeTolerance;
        ProjectionStatus status;
    };
    // The same 1e-8 margin applies to the distance of the hit: 0.8 - 0.5e-8 still admits 0.8, but
    // 0.8 - 2e-8 does not. The refused hit then falls to the boundary, whose nearest part is an
    // end arc at sqrt(0.8 * 0.8 + 0.5 * 0.5), about 0.943. An edge tolerance of 1 accepts that and
    // 0 does not.
    for (const Case c :
         {Case{0.8 - 0.5e-8, 0.0, PROJECTION_PROJECTED}, Case{0.8 - 2e-8, 0.0, PROJECTION_NONE},
          Case{0.8 - 2e-8, 1.0, PROJECTION_EDGE_POINT}}) {
        SurfacePoint out;
        out.m_point = {9, 9, 9};
        EXPECT_EQ(cylinder.CalcProjectedPoint(point, {}, false, true, false, false, c.maxDistance,
                                              c.edgeTolerance, out),
                  c.status)
            << c.maxDistance << " " << c.edgeTolerance;
        if (c.status == PROJECTION_PROJECTED)
            ExpectVector(out.m_point, {0, 1, 0.5}, kNear);
        // With no projection the output point keeps what the caller had in it, unlike CalcPoint,
        // which writes zeros on failure.
        if (c.status == PROJECTION_NONE)
            ExpectVector(out.m_point, {9, 9, 9});
    }
    // The point is inside the box in each round, so the kernel was asked every time and the
    // refusals came after its answer.
    EXPECT_EQ(HostTest::SurfaceProjections().size(), 3u);
}

// With useGivenUV the caller's start goes to the kernel unchanged; otherwise the nearest sample of
// the point cloud supplies it. The closest flag also selects the view: -1 with it, the adapter's
// stored view without it. The middle call stops at the box, which is why only two calls are
// logged.
TEST_F(ProjectionTest, TheKernelStartsFromTheGivenUVOrTheClosestCloudPoint) {
    SurfacePoint out;
    const VectorEnt point{0.3, 0.4, 0.5};
    ASSERT_EQ(Project(point, true, 1.0, 0.0, out, true, {0.7, 0.2}, true), PROJECTION_PROJECTED);
    ASSERT_EQ(Project(point, false, 1.0, 0.0, out), PROJECTION_NONE) << "above the box without closest";
    ASSERT_EQ(Project({0.3, 0.4, 0}, false, 1.0, 0.0, out), PROJECTION_PROJECTED);
    const auto calls = HostTest::SurfaceProjections();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].view, -1);
    EXPECT_TRUE(calls[0].kernelFlag);
    EXPECT_EQ(calls[0].start.x, 0.7);
    EXPECT_EQ(calls[0].start.y, 0.2);
    EXPECT_EQ(calls[1].view, 1) << "the stored view without closest";
    EXPECT_FALSE(calls[1].kernelFlag);
    const UVPoint nearest = surface->FindClosestCloudPointTo({0.3, 0.4, 0}, false).m_uv;
    EXPECT_EQ(calls[1].start.x, nearest.u);
    EXPECT_EQ(calls[1].start.y, nearest.v);
    // Shows that the start is a cloud sample and not the projected point's own u, without which
    // the two checks above would prove less.
    EXPECT_NE(nearest.u, 0.3);
}

TEST_F(ProjectionTest, UseBaseSurfHandsTheKernelTheBaseSurfacesData) {
    HostTest::SurfaceSetup base = Plane(0.0, 0.0, 11);
    // Base and trimmed surface carry different tags, 11 and 12, so the log tells whose data
    // reached the kernel. The point (0.5, 0.5) lies inside the trim triangle, hence both rounds
    // project.
    SurfProbe trimmed(
        HostTest::StoreTrimmedSurface(base, {{{{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.8}}}}, false, 12), kChord, 1);
    trimmed.CalcBoundingBox();
    SurfacePoint out;
    for (const bool useBase : {true, false}) {
        EXPECT_EQ(trimmed.CalcProjectedPoint({0.5, 0.5, 0.1}, {}, false, true, false, useBase, 1.0, 0.0, out),
                  PROJECTION_PROJECTED);
    }
    const auto calls = HostTest::SurfaceProjections();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].tag, 11);
    EXPECT_EQ(calls[1].tag, 12);
}

// Both points lie on the plane and would project if the kernel answered. With the call failing,
// the first is 0.05 from the edge y = 0 and snaps to it within the tolerance of 0.1; the second is
// 0.5 from every edge and gets nothing.
TEST_F(ProjectionTest, AFailedKernelCallFallsToTheBoundary) {
    SurfacePoint out;
    HostTest::FailCall(HostTest::HostCall::ProjectPtOntoSurf);
    EXPECT_EQ(Project({0.5, 0.05, 0}, false, 1.0, 0.1, out), PROJECTION_EDGE_POINT);
    ExpectVector(out.m_point, {0.5, 0, 0}, kNear);
    HostTest::FailCall(HostTest::HostCall::ProjectPtOntoSurf);
    EXPECT_EQ(Project({0.5, 0.5, 0}, false, 1.0, 0.1, out), PROJECTION_NONE);
}

TEST_F(TrelixSurfTest, ASurfaceSeenInAViewGetsItsBoxInThatViewWidenedByItsBoundaries) {
    // Bottom view: view coordinates are (x, -y, -z). The searches work in them; the boundaries, which
    // stay in world coordinates, then widen the box.
    SurfProbe surface = Adapt(Plane(0.5), 4);
    ASSERT_FALSE(surface.IsInWorldCoordinates());
    surface.CalcBoundingBox();
    // In view coordinates the square spans y from -1 to 0 at z = -0.5. Its world boundary spans y
    // from 0 to 1 at z = 0.5. The union of the two gives the box expected here.
    ExpectVector(surface.MinPt(false).m_point, {0, -1, -0.5});
    ExpectVector(surface.MaxPt(false).m_point, {1, 1, 0.5});
    ExpectVector(surface.ViewMin(1).m_point, {0, -1, -0.5});
    // The smallest view y is -1, which is reached where v = 1, because y changes sign in this
    // view.
    EXPECT_EQ(surface.ViewMin(1).m_uv.v, 1.0);
    ExpectVector(surface.WorldMin(0).m_point, {0, 0, 0}); // the world extremes stay untouched
    SurfacePoint out;
    // The point is given in world coordinates, 0.05 below the plane, and the hit comes back in
    // world coordinates as well.
    EXPECT_EQ(surface.CalcProjectedPoint({0.5, 0.5, 0.45}, {}, false, true, false, false, 0.1, 0.0, out),
              PROJECTION_PROJECTED);
    ExpectVector(out.m_point, {0.5, 0.5, 0.5});
}

// The point is 2 above the plane, so a limit of 2.0 accepts it and 1.0 refuses it. A refusal over
// distance still leaves the host's uv and point in the outputs, whereas view 0 is refused with uv
// untouched. Callers must go by the return value, not by the outputs.
TEST_F(TrelixSurfTest, FreeProjectionReportsAcceptanceAndWhatTheHostWrote) {
    const ent plane = HostTest::StoreSurface(Plane());
    p_2d uv{9, 9};
    HostPoint projected{9, 9, 9};
    EXPECT_TRUE(
        ProjectPointOntoSurface(plane.u.sf, -1, false, {0.3, 0.4, 2}, {0.5, 0.5}, uv, projected, 2.0));
    EXPECT_EQ(uv.x, 0.3);
    uv = {9, 9};
    EXPECT_FALSE(
        ProjectPointOntoSurface(plane.u.sf, -1, false, {0.3, 0.4, 2}, {0.5, 0.5}, uv, projected, 1.0));
    EXPECT_EQ(uv.x, 0.3) << "written by the host though refused";
    ExpectVector(ToVector(projected), {0.3, 0.4, 0});
    uv = {9, 9};
    EXPECT_FALSE(
        ProjectPointOntoSurface(plane.u.sf, 0, false, {0.3, 0.4, 2}, {0.5, 0.5}, uv, projected, 5.0));
    EXPECT_EQ(uv.x, 9);
    EXPECT_TRUE(ProjectPointOntoSurface(plane.u.sf, 1, false, {0.3, 0.4, 2}, {0.5, 0.5}, uv, projected, 5.0));
}

TEST_F(TrelixSurfTest, TheViewNumberChangesOnlyForANewPositiveView) {
    SurfProbe surface = Adapt(Plane(), 1);
    EXPECT_EQ(surface.ViewNumber(), 1);
    // Zero, a negative number and the current view are all ignored.
    for (const std::int16_t unchanged : {0, -3, 1}) {
        surface.UpdateViewNumber(unchanged);
        EXPECT_EQ(surface.ViewNumber(), 1);
        EXPECT_TRUE(surface.IsInWorldCoordinates());
    }
    surface.UpdateViewNumber(2);
    EXPECT_EQ(surface.ViewNumber(), 2);
    matrix_33 front{};
    ASSERT_TRUE(get_view_matrix(2, front));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(surface.ViewMatrix()(r, c), front.m[r][c]);
    }
    // For an unknown view the number changes but the matrix does not, so after this call the two
    // no longer belong together: the number says 99, the matrix is still that of view 2.
    surface.UpdateViewNumber(99);
    EXPECT_EQ(surface.ViewNumber(), 99) << "kept though the host has no such view";
    EXPECT_EQ(surface.ViewMatrix()(2, 1), front.m[2][1]);
    // The constructor takes 0 as it is, unlike UpdateViewNumber.
    EXPECT_EQ(Adapt(Plane(), 0).ViewNumber(), 0);
}

TEST_F(TrelixSurfTest, AsTransformedMovesTheEntityAndRebuildsItsSamples) {
    SurfProbe surface = Adapt(Plane());
    const long id = surface.EntId();
    // Kept only to compare addresses. The host may replace the node during a move, so it must not
    // be dereferenced afterwards.
    const DB_LIST_ENT* node = surface.EntPtr();

    // A shift of 1e-13 within one view counts as no move: the call succeeds without asking the
    // host.
    EXPECT_TRUE(surface.AsTransformed({1, 1, 1}, {1, 1, 1 + 1e-13}, 1, 1));
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::TranslateSilent), 0);

    // A failed move leaves the adapter on its old node.
    HostTest::FailCall(HostTest::HostCall::TranslateSilent);
    EXPECT_FALSE(surface.AsTransformed({0, 0, 0}, {0, 0, 5}, 1, 1));
    EXPECT_EQ(surface.EntPtr(), node);

    ASSERT_TRUE(surface.AsTransformed({0, 0, 0}, {0, 0, 5}, 1, 1));
    EXPECT_NE(surface.EntPtr(), node) << "the host replaced the node";
    EXPECT_EQ(surface.EntId(), id);
    // Cloud and boundaries hold computed points, so they have to be rebuilt after the move;
    // otherwise they would stay at z = 0 while the entity is at z = 5.
    for (const SurfacePoint& p : surface.GetPointCloud(true))
        EXPECT_EQ(p.m_point.z, 5);
    for (const SurfacePoint& p : surface.WorldBoundaries().at(0))
        EXPECT_EQ(p.m_point.z, 5);
    EXPECT_EQ(surface.ViewNumber(), 1);

    // Same place, other view: the host is asked, and the adapter takes the view.
    ASSERT_TRUE(surface.AsTransformed({0, 0, 0}, {0, 0, 0}, 1, 2));
    EXPECT_EQ(surface.ViewNumber(), 2);
    // The failed call, the move and the change of view; the 1e-13 shift adds nothing.
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::TranslateSilent), 3);
}

TEST_F(TrelixSurfTest, CopyAndTransformStoreNewEntitiesAndMarkThem) {
    SurfaceSetup setup = Plane();
    setup.color = 5;
    setup.level = 7;
    const SurfProbe surface = Adapt(setup);

    const SurfProbe copy = surface.Copy();
    ASSERT_TRUE(copy.Defined());
    EXPECT_NE(copy.EntId(), surface.EntId());
    EXPECT_EQ(copy.SurfEnt().flags & 0x101, 0x001);
    EXPECT_EQ(copy.SurfEnt().color, 5);
    EXPECT_EQ(copy.SurfEnt().level, 7);
    EXPECT_EQ(copy.ViewNumber(), 1);

    bool ok = false;
    const SurfProbe moved = surface.Transform({0, 0, 0}, {1, 0, 0}, 1, 1, 3, 9, true, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(moved.SurfEnt().flags & 0x101, 0x101);
    // Read back by id, because the adapter's own record could carry the marks, color and level
    // without the database having them.
    ent stored{};
    ASSERT_TRUE(GetEntFromId(moved.EntId(), stored, -1));
    EXPECT_EQ(stored.flags & 0x101, 0x101) << "rewritten into the database";
    EXPECT_EQ(stored.color, 3);
    EXPECT_EQ(stored.level, 9);
    VectorEnt point;
    ASSERT_TRUE(moved.CalcPoint(0.5, 0.5, point));
    ExpectVector(point, {1.5, 0.5, 0});
    // The source, its copy and the moved surface.
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 3u);
    EXPECT_EQ(surface.SurfEnt().flags & 0x101, 0) << "the source stays as it was";

    HostTest::FailCall(HostTest::HostCall::TranslateSilent);
    // Set to true beforehand, so that false afterwards shows that Transform wrote it.
    ok = true;
    const SurfProbe failed = surface.Transform({0, 0, 0}, {1, 0, 0}, 1, 1, 3, 9, true, ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(failed.Defined());
    EXPECT_TRUE(failed.WorldBoundaries().empty());
}

TEST_F(TrelixSurfTest, OnlyATrimmedSurfaceHasABaseSurface) {
    SurfProbe plane = Adapt(Plane());
    // The exception is a plain string literal, so a handler for std::exception would not catch it.
    try {
        plane.GetBaseSurf();
        ADD_FAILURE() << "no exception";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Cannot find base surface");
    }
    SurfProbe trimmed(
        HostTest::StoreTrimmedSurface(Plane(), {{{{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.8}}}}, true, 1), kChord, 3);
    // The base adapter does not take over its parent's settings: it has view 1 although the
    // trimmed one was built with view 3, and its chord tolerance is curve_chord_dev.
    const SurfProbe base = trimmed.GetBaseSurf();
    EXPECT_EQ(base.EntId(), trimmed.SurfEnt().u.sf.base_eptr->eptr->id);
    EXPECT_FALSE(base.Trimmed());
    EXPECT_EQ(base.ViewNumber(), 1);
    EXPECT_EQ(base.ChordTolerance(), curve_chord_dev);
}

// The selection bit exists twice, in the stored entity and in the adapter's own record.
// ClearEntitySelBit clears the first only; ClearSelBit clears both.
TEST_F(TrelixSurfTest, SelectionBitsClearInTheDatabaseAndOnRequestInTheAdapter) {
    ent record = HostTest::StoreSurface(Plane());
    sel_bit_turn_on(record, 4);
    ASSERT_EQ(rewrite_ent(record, 0), 0);
    SurfProbe surface(record, kChord, 1);
    // Fetches the entity anew on each call, since neither the local record nor the adapter's copy
    // follows changes in the database.
    const auto storedBit = [&] {
        ent stored{};
        EXPECT_TRUE(GetEntFromId(record.id, stored, -1));
        return sel_bit_is_on(stored, 4);
    };
    surface.ClearEntitySelBit();
    EXPECT_FALSE(storedBit());
    EXPECT_TRUE(sel_bit_is_on(surface.SurfEnt(), 4));

    // Sets the stored bit again, so that the second call has something to clear in the database
    // too.
    sel_bit_turn_on(record, 4);
    ASSERT_EQ(rewrite_ent(record, 0), 0);
    surface.ClearSelBit();
    EXPECT_FALSE(storedBit());
    EXPECT_FALSE(sel_bit_is_on(surface.SurfEnt(), 4));
}

// The argument chooses between blanking (true), after which the adapter stays usable, and deleting
// (false), after which it is undefined and its node pointer is null.
TEST_F(TrelixSurfTest, BlankingKeepsTheEntityDeletingUndefinesTheAdapter) {
    SurfProbe blanked = Adapt(Plane());
    blanked.DeleteOrBlankSurfaceEnt(true);
    EXPECT_TRUE(blanked.Defined());
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 1u);
    EXPECT_EQ(HostTest::DeletedEntityCount(), 0u);

    blanked.DeleteOrBlankSurfaceEnt(false);
    EXPECT_FALSE(blanked.Defined());
    EXPECT_EQ(blanked.EntPtr(), nullptr);
    EXPECT_TRUE(HostTest::DatabaseEntities().empty());
    EXPECT_EQ(HostTest::DeletedEntityCount(), 1u);
}

TEST_F(TrelixSurfTest, DrawPolyLineStoresOneLinePerBoundaryStep) {
    const SurfProbe surface = Adapt(Plane());
    const SurfacePointList& rectangle = surface.WorldBoundaries().at(0);
    surface.DrawPolyLine(3, 9);
    const auto entities = HostTest::DatabaseEntities();
    // Also guards the loop: the matching size keeps rectangle[i] in range, and index 0 is the
    // surface itself, so line i joins points i - 1 and i.
    ASSERT_EQ(entities.size(), rectangle.size()); // the surface and one line less than points
    for (std::size_t i = 1; i < entities.size(); ++i) {
        const ent& line = entities[i];
        // The type must be confirmed before u.li is read, as it is one member of a union.
        ASSERT_EQ(line.type, L_ID);
        EXPECT_EQ(line.color, 3);
        EXPECT_EQ(line.level, 9);
        ExpectVector({line.u.li.e1.x, line.u.li.e1.y, line.u.li.e1.z}, rectangle[i - 1].m_point);
        ExpectVector({line.u.li.e2.x, line.u.li.e2.y, line.u.li.e2.z}, rectangle[i].m_point);
    }
}

// Points and lists hold raw pointers back to their adapter and list. Copying and assigning must
// redirect these to the new owner, or they would dangle once the source is destroyed.
TEST_F(TrelixSurfTest, ACopyOwnsItsPointsAndOutlivesItsSource) {
    const ent record = HostTest::StoreSurface(Plane());
    std::shared_ptr<TrelixSurf> copy;
    SurfProbe assigned = Adapt(Plane(3.0));
    {
        TrelixSurf local(record, kChord, 1);
        // The box is computed on the source only. The copies project below without computing it
        // again, so it has to be carried over.
        local.CalcBoundingBox();
        copy = std::make_shared<TrelixSurf>(local);
        assigned = local;
    }
    // The casts give both pointers one type, which the braced list needs. By now the source has
    // been destroyed, so a pointer still leading to it would be stale.
    for (const TrelixSurf* surface :
         {static_cast<const TrelixSurf*>(copy.get()), static_cast<const TrelixSurf*>(&assigned)}) {
        for (const SurfacePoint& p : surface->GetPointCloud(true))
            ASSERT_EQ(p.m_surface, surface);
        for (const auto* lists : {&surface->WorldBoundaries(), &surface->ViewBoundaries()}) {
            for (const SurfacePointList& list : *lists) {
                EXPECT_EQ(list.Surface(), surface);
                EXPECT_EQ(list.MinPt(0).m_surface, surface);
                for (const SurfacePoint& p : list) {
                    ASSERT_EQ(p.m_surface, surface);
                    // Points of the view boundaries refer to the world boundary list too, not to
                    // the list that contains them.
                    ASSERT_EQ(p.m_pointList, &surface->WorldBoundaries()[0]);
                }
            }
        }
        EXPECT_EQ(surface->MinPt(true).m_surface, surface);
        SurfacePoint out;
        // The point is 0.5 beside the edge x = 1, so the result comes from the boundary. The
        // normal update then shows that the returned point can still be used with its surface.
        ASSERT_EQ(surface->CalcProjectedPoint({1.5, 0.5, 0}, {}, false, true, false, false, 1.0, 1.0, out),
                  PROJECTION_EDGE_POINT);
        EXPECT_EQ(out.m_surface, surface);
        ASSERT_TRUE(out.UpdateNormalFromSurface());
        ExpectVector(out.m_normal, {0, 0, 1});
    }
}

} // namespace

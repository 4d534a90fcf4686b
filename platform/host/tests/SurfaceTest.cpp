/*
 * Drives surface evaluation, projection, translation and trim storage through the host calls. Each
 * surface test stores a surface through HostTest, then hands the returned record's u.sf to the
 * geometry calls or its eptr to translate_silent. Success is reported in three ways: eval_surf
 * returns 0, project_pt_onto_surf returns true, and translate_silent writes its ok argument. A
 * scripted failure from FailCall hits just the next call of the named function, so its place
 * directly before that call matters.
 */
#include "HostFixture.h"

#include "host/HostApp.h"
#include "host/HostCurveSurfGeom.h"
#include "host/SurfaceTestControl.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using HostTest::SurfaceSetup;
using HostTest::SurfaceShape;

constexpr double kNear = 1e-12;

class SurfaceTest : public HostFixture {
protected:
    // Passing 0 for within turns the check into exact equality.
    static void ExpectPoint(const p_3d& p, double x, double y, double z, double within = kNear) {
        EXPECT_NEAR(p.x, x, within);
        EXPECT_NEAR(p.y, y, within);
        EXPECT_NEAR(p.z, z, within);
    }
};

TEST_F(SurfaceTest, EvaluatesPositionAndDerivativesOfAPlacedCylinder) {
    // The frame's third axis, x cross y, is world -y: the cylinder's axis runs that way.
    SurfaceSetup setup;
    setup.shape = SurfaceShape::Cylinder;
    setup.origin = {1, 2, 3};
    setup.xAxis = {1, 0, 0};
    setup.yAxis = {0, 0, 1};
    setup.parameter = 2;
    // The default rectangle ends at u = 1, so it has to be widened before u = pi/2 can be
    // evaluated.
    setup.maxU = std::numbers::pi;
    const ent cylinder = HostTest::StoreSurface(setup);
    // Three slots are needed for order 1: the position, then the derivative by u, then the
    // derivative by v.
    p_3d results[3] = {};
    const double u = std::numbers::pi / 2;
    ASSERT_EQ(eval_surf(cylinder.u.sf, 1, u, 0.5, results, false, false), 0);
    // Origin plus 2 along the frame's y axis (world z) plus v = 0.5 along the cylinder's axis
    // (world -y): (1, 2 - 0.5, 3 + 2).
    ExpectPoint(results[0], 1, 2 - 0.5, 3 + 2);
    // The derivative by u is 2 * (-sin u * xAxis + cos u * yAxis), which at pi/2 is (-2, 0, 0);
    // the derivative by v is the unit axis.
    ExpectPoint(results[1], -2, 0, 0);
    ExpectPoint(results[2], 0, -1, 0);
    p_3d positionOnly[3] = {};
    ASSERT_EQ(eval_surf(cylinder.u.sf, 0, u, 0.5, positionOnly, false, false), 0);
    // Order 0 must not deliver a derivative: the zero-filled slot still has to read exactly zero.
    ExpectPoint(positionOnly[1], 0, 0, 0, 0);
}

TEST_F(SurfaceTest, EvaluationFailsOutsideTheRectangleForOtherOrdersAndOnRequest) {
    const ent plane = HostTest::StoreSurface({});
    p_3d results[3] = {};
    // The rectangle's bounds are inclusive and have no tolerance: 1.0 and 0.0 pass below, while a
    // step of 1e-12 beyond either fails.
    EXPECT_NE(eval_surf(plane.u.sf, 0, 1.0 + 1e-12, 0.5, results, false, false), 0);
    EXPECT_NE(eval_surf(plane.u.sf, 0, 0.5, -1e-12, results, false, false), 0);
    // Comparisons with NaN are false, so a range check that only looks for values outside the
    // bounds would let it through.
    EXPECT_NE(eval_surf(plane.u.sf, 0, NAN, 0.5, results, false, false), 0);
    EXPECT_NE(eval_surf(plane.u.sf, 2, 0.5, 0.5, results, false, false), 0);
    EXPECT_NE(eval_surf(surf_type{}, 0, 0, 0, results, false, false), 0);
    EXPECT_EQ(eval_surf(plane.u.sf, 0, 1.0, 0.0, results, false, false), 0);
    HostTest::FailCall(HostTest::HostCall::EvalSurf);
    EXPECT_NE(eval_surf(plane.u.sf, 0, 0.5, 0.5, results, false, false), 0);
    EXPECT_EQ(eval_surf(plane.u.sf, 0, 0.5, 0.5, results, false, false), 0);
}

TEST_F(SurfaceTest, ProjectsToTheClosestPointAndAlongAView) {
    SurfaceSetup setup;
    setup.shape = SurfaceShape::Sphere;
    setup.parameter = 2;
    setup.minU = -std::numbers::pi;
    setup.maxU = std::numbers::pi;
    setup.maxV = std::numbers::pi;
    setup.tag = 7;
    ent sphere = HostTest::StoreSurface(setup);
    p_2d uv{};
    p_3d projected{};
    // View -1 asks for the closest point. (3, 0, 3) scaled back to radius 2 is (sqrt 2, 0, sqrt
    // 2), at u = 0 and v = pi/4.
    ASSERT_TRUE(project_pt_onto_surf(sphere.u.sf, -1, true, {3, 0, 3}, {0.1, 0.5}, uv, projected));
    const double s = std::sqrt(2.0);
    ExpectPoint(projected, s, 0, s, 1e-9);
    EXPECT_NEAR(uv.x, 0, 1e-9);
    EXPECT_NEAR(uv.y, std::numbers::pi / 4, 1e-9);

    // Front view: its third axis is world -y, so the line through (1, -5, 0) meets the sphere at y =
    // +-sqrt(3).
    ASSERT_TRUE(project_pt_onto_surf(sphere.u.sf, 2, false, {1, -5, 0}, {-1.2, 1.5}, uv, projected));
    ExpectPoint(projected, 1, -std::sqrt(3.0), 0, 1e-9);

    const auto calls = HostTest::SurfaceProjections();
    // Stops the test here if the log is short, because the checks below index into it.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].tag, 7);
    EXPECT_EQ(calls[0].view, -1);
    EXPECT_TRUE(calls[0].kernelFlag);
    EXPECT_EQ(calls[0].start.x, 0.1);
    EXPECT_EQ(calls[1].view, 2);
    EXPECT_FALSE(calls[1].kernelFlag);
}

TEST_F(SurfaceTest, ProjectionFailsOffTheRectangleForBadViewsAndOnRequest) {
    ent plane = HostTest::StoreSurface({});
    // The 9s are markers: they must survive all the failing calls, which shows that a failure
    // leaves both outputs alone.
    p_2d uv{9, 9};
    p_3d projected{9, 9, 9};
    // The closest point on the unbounded plane would have u = 1.5, outside the stored rectangle.
    EXPECT_FALSE(project_pt_onto_surf(plane.u.sf, -1, false, {1.5, 0.5, 1}, {0.5, 0.5}, uv, projected));
    EXPECT_FALSE(project_pt_onto_surf(plane.u.sf, 0, false, {0.5, 0.5, 1}, {0.5, 0.5}, uv, projected));
    EXPECT_FALSE(project_pt_onto_surf(plane.u.sf, 99, false, {0.5, 0.5, 1}, {0.5, 0.5}, uv, projected));
    EXPECT_FALSE(project_pt_onto_surf(plane.u.sf, -1, false, {NAN, 0.5, 1}, {0.5, 0.5}, uv, projected));
    // Along the front view's axis a horizontal plane is never met.
    EXPECT_FALSE(project_pt_onto_surf(plane.u.sf, 2, false, {0.5, 0.5, 1}, {0.5, 0.5}, uv, projected));
    HostTest::FailCall(HostTest::HostCall::ProjectPtOntoSurf);
    EXPECT_FALSE(project_pt_onto_surf(plane.u.sf, -1, false, {0.5, 0.5, 1}, {0.5, 0.5}, uv, projected));
    EXPECT_EQ(uv.x, 9);
    EXPECT_EQ(projected.z, 9);
    ASSERT_TRUE(project_pt_onto_surf(plane.u.sf, -1, false, {0.3, 0.4, 1}, {0.9, 0.9}, uv, projected));
    EXPECT_EQ(uv.x, 0.3);
    EXPECT_EQ(uv.y, 0.4);
    // Six failing calls and one success: refused and scripted calls are logged too.
    EXPECT_EQ(HostTest::SurfaceProjections().size(), 7u);
}

TEST_F(SurfaceTest, TranslateMovesInPlaceUnderTheSameIdOrStoresAMovedCopy) {
    ent plane = HostTest::StoreSurface({});
    DB_LIST_ENT* node = plane.eptr;
    bool ok = false;
    translate_silent(&node, false, 0, {0, 0, 0}, {1, 2, 3}, 1, 1, ok, true);
    ASSERT_TRUE(ok);
    // Mode 0 replaces the node but keeps the id and the entity count, so callers must go on with
    // the updated pointer instead of the one they passed in.
    EXPECT_NE(node, plane.eptr);
    EXPECT_EQ(node->eptr->id, plane.id);
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 1u);
    p_3d results[3] = {};
    ASSERT_EQ(eval_surf(node->eptr->u.sf, 0, 0.5, 0.5, results, false, false), 0);
    // The plane's middle (0.5, 0.5, 0) moved by (1, 2, 3).
    ExpectPoint(results[0], 1.5, 2.5, 3, 0);

    // The call overwrites the pointer it is given, so a second variable keeps node on the source.
    DB_LIST_ENT* copy = node;
    // From the top view into the front view: view coordinates (x, y, z) land on world (x, -z, y).
    translate_silent(&copy, false, 1, {0, 0, 0}, {0, 0, 0}, 1, 2, ok, true);
    ASSERT_TRUE(ok);
    EXPECT_NE(copy->eptr->id, plane.id);
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 2u);
    ASSERT_EQ(eval_surf(copy->eptr->u.sf, 0, 0.5, 0.5, results, false, false), 0);
    // The source point (1.5, 2.5, 3) becomes (x, -z, y) = (1.5, -3, 2.5).
    ExpectPoint(results[0], 1.5, -3, 2.5);
}

TEST_F(SurfaceTest, TranslateTakesATrimmedSurfacesBaseAlong) {
    const ent trimmed = HostTest::StoreTrimmedSurface({}, {{{{0.2, 0.2}, {0.8, 0.2}, {0.5, 0.8}}}}, true, 2);
    DB_LIST_ENT* node = trimmed.eptr;
    bool ok = false;
    translate_silent(&node, false, 1, {0, 0, 0}, {0, 0, 4}, 1, 1, ok, true);
    ASSERT_TRUE(ok);
    const surf_type& copied = node->eptr->u.sf;
    // The copy needs a base of its own; moving a shared one would shift the original surface as
    // well.
    ASSERT_NE(copied.base_eptr, trimmed.u.sf.base_eptr);
    // The trim data can be shared because its points are in u and v, which a move does not change.
    EXPECT_EQ(copied.trim, trimmed.u.sf.trim);
    p_3d results[3] = {};
    ASSERT_EQ(eval_surf(copied.base_eptr->eptr->u.sf, 0, 0, 0, results, false, false), 0);
    EXPECT_EQ(results[0].z, 4);
    ASSERT_EQ(eval_surf(trimmed.u.sf.base_eptr->eptr->u.sf, 0, 0, 0, results, false, false), 0);
    EXPECT_EQ(results[0].z, 0);
}

TEST_F(SurfaceTest, TranslateRefusesOtherEntitiesModesViewsAndScriptedFailures) {
    const ent line = StoreLine({0, 0, 0}, {1, 0, 0});
    const ent plane = HostTest::StoreSurface({});
    struct Case {
        DB_LIST_ENT* node;
        int mode;
        short fromView;
    };
    for (const Case c :
         {Case{line.eptr, 0, 1}, Case{plane.eptr, 2, 1}, Case{plane.eptr, 0, 99}, Case{nullptr, 0, 1}}) {
        DB_LIST_ENT* node = c.node;
        // Starts true so that each refusal has to write false itself.
        bool ok = true;
        translate_silent(&node, false, c.mode, {}, {0, 0, 1}, c.fromView, 1, ok, true);
        EXPECT_FALSE(ok);
        EXPECT_EQ(node, c.node);
    }
    HostTest::FailCall(HostTest::HostCall::TranslateSilent);
    DB_LIST_ENT* node = plane.eptr;
    bool ok = true;
    translate_silent(&node, false, 0, {}, {0, 0, 1}, 1, 1, ok, true);
    EXPECT_FALSE(ok);
    // Just the line and the plane are stored: no refused call left a copy behind.
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 2u);
}

TEST_F(SurfaceTest, TrimmedSurfaceLaysOutLoopsAndDirectory) {
    const ent trimmed = HostTest::StoreTrimmedSurface(
        {}, {{{{0.1, 0.2}, {0.3, 0.4}}}, {{{0.5, 0.6}}, TRIM_LOOP_SKIPPED}}, false, 3);
    const surf_type& data = trimmed.u.sf;
    EXPECT_EQ(data.kind, SURF_KIND_TRIMMED);
    EXPECT_EQ(data.num_loops, 2);
    EXPECT_EQ(data.outer_trimmed, 0);
    // loop_dir counts points, not doubles: 2 + 1 points put the directory at double 2 * 3 = 6.
    // Each loop's entry takes one double, so the second is at 7.
    ASSERT_EQ(data.loop_dir, 3);
    trim_loop_dir second{};
    // The entry lies inside an array of doubles, so its bytes are copied out instead of being read
    // through a cast pointer.
    std::memcpy(&second, &data.trim[2 * data.loop_dir + 1], sizeof second);
    EXPECT_EQ(second.first, 2);
    EXPECT_EQ(second.count, TRIM_LOOP_SKIPPED);
    // The second loop's first point has index 2, so its u is at double 4.
    EXPECT_EQ(data.trim[2 * 2], 0.5);
    ent base{};
    ASSERT_EQ(get_ent_from_eptr(data.base_eptr, base), 0);
    EXPECT_EQ(base.u.sf.kind, 0);
}

TEST_F(SurfaceTest, RepaintsAreCountedUntilTheReset) {
    repaint_graphics();
    repaint_graphics();
    EXPECT_EQ(HostTest::RepaintCount(), 2);
    HostTest::Reset();
    EXPECT_EQ(HostTest::RepaintCount(), 0);
}

} // namespace

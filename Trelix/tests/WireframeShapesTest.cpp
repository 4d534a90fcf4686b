/*
 * Draws rectangles, blocks, cones and cylinders through the shape functions and checks the entity
 * records they leave behind. A test sets up the host state, makes the call and reads the records
 * with Stored() in the order of storing, which counts as part of the result. Failures come from
 * degenerate shapes, an unknown view or HostTest::FailCall, and the number of records left shows
 * how far the shape got.
 */
#include "WireframeShapes.h"

#include "FreshHost.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/Planes.h"

#include <numbers>
#include <string>

namespace {

constexpr short kTop = 1;
constexpr short kFront = 2;
constexpr short kBack = 3;
constexpr short kBottom = 4;

void ExpectNear(const p_3d& actual, const p_3d& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << what;
}

void ExpectLine(const ent& record, const p_3d& start, const p_3d& end, const std::string& what) {
    // The type decides which part of u is meaningful, so a mismatch must end the helper before
    // u.li is read. It ends only the helper: the calling test goes on.
    ASSERT_EQ(record.type, L_ID) << what;
    ExpectNear(record.u.li.e1, start, what + " start");
    ExpectNear(record.u.li.e2, end, what + " end");
}

// A full circle of the radius whose centre lies at `centre` in world coordinates.
void ExpectCircle(const ent& record, const p_3d& centre, double radius, short view, const std::string& what) {
    ASSERT_EQ(record.type, A_ID) << what;
    EXPECT_EQ(record.u.ar.view, view) << what;
    EXPECT_EQ(record.u.ar.r, radius) << what;
    EXPECT_EQ(record.u.ar.sa, 0.0) << what;
    // Compared exactly: the literal lies just under 2π, which as a double prints as
    // 6.283185307179586.
    EXPECT_EQ(record.u.ar.sw, 6.283185307179584) << what;
    p_3d world;
    // The centre is stored in the coordinates of the record's own view, so that view has to do the
    // conversion.
    ASSERT_TRUE(view_to_world(record.u.ar.c, ViewNo(record.u.ar.view), world));
    ExpectNear(world, centre, what + " centre");
}

using WireframeShapesTest = FreshHost;

TEST_F(WireframeShapesTest, RectangleLiesAtTheConstructionDepth) {
    constr_depth = 2.5;
    bool ok = false;
    // Both z arguments are 99, unlike the depth of 2.5, so the expected z values show that rect
    // ignores them. 5 and 6 must come back as colour and level.
    rect(0, 0, 99, 4, 3, 99, 5, 6, 7, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 4u);
    ExpectLine(stored[0], {0, 0, 2.5}, {0, 3, 2.5}, "first");
    ExpectLine(stored[1], {0, 3, 2.5}, {4, 3, 2.5}, "second");
    ExpectLine(stored[2], {4, 3, 2.5}, {4, 0, 2.5}, "third");
    ExpectLine(stored[3], {4, 0, 2.5}, {0, 0, 2.5}, "fourth");
    EXPECT_EQ(stored[0].color, 5);
    EXPECT_EQ(stored[0].level, 6);
}

TEST_F(WireframeShapesTest, ZeroWidthRectangleStopsAfterItsFirstLine) {
    bool ok = true;
    // With x1 = x2 = 1 the first line still has length 3, from (1, 0) to (1, 3); the second would
    // run from (1, 3) to itself and is refused. ok starts as true, so the false must come from
    // rect.
    rect(1, 0, 0, 1, 3, 0, 1, 1, 1, ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(Stored().size(), 1u);
    ExpectLine(Stored()[0], {1, 0, 0}, {1, 3, 0}, "kept");
}

TEST_F(WireframeShapesTest, BlockHasTwelveEdgesAndRestoresTheDepth) {
    // Differs from both z values of the block, 1 and 5, so a depth left over from drawing either
    // rectangle would show.
    constr_depth = -4;
    bool ok = false;
    block(0, 0, 1, 2, 3, 5, 1, 1, 1, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(constr_depth, -4);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 12u);
    ExpectLine(stored[0], {0, 0, 1}, {0, 3, 1}, "lower rectangle");
    ExpectLine(stored[4], {0, 0, 5}, {0, 3, 5}, "upper rectangle");
    ExpectLine(stored[8], {0, 0, 1}, {0, 0, 5}, "edge at (x1, y1)");
    ExpectLine(stored[9], {2, 0, 1}, {2, 0, 5}, "edge at (x2, y1)");
    ExpectLine(stored[10], {2, 3, 1}, {2, 3, 5}, "edge at (x2, y2)");
    ExpectLine(stored[11], {0, 3, 1}, {0, 3, 5}, "edge at (x1, y2)");
}

// Each stops with ok false, keeps what it stored and restores the depth.
TEST_F(WireframeShapesTest, BlockFailuresStopWhereTheyHappen) {
    struct Case {
        std::string name;
        double z2;
        int storesBeforeFailure; // -1: no scripted failure
        // A rectangle stores 4 lines and the two together 8, so a failure after 5 stores falls on
        // the second line of the upper rectangle, and one after 9 on the second upright edge.
        std::size_t stored;
    };
    const Case cases[] = {
        {"flat block, first edge of zero length", 1, -1, 8},
        {"first rectangle", 5, 1, 1},
        {"second rectangle", 5, 5, 5},
        {"an edge", 5, 9, 9},
    };
    for (const Case& c : cases) {
        // The expected counts are per case, so the records of the case before must be gone.
        HostTest::Reset();
        constr_depth = 7;
        if (c.storesBeforeFailure >= 0)
            HostTest::FailCall(HostTest::HostCall::StoreEnt, c.storesBeforeFailure);
        bool ok = true;
        block(0, 0, 1, 2, 3, c.z2, 1, 1, 1, ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(Stored().size(), c.stored) << c.name;
        EXPECT_EQ(constr_depth, 7) << c.name;
    }
}

TEST_F(WireframeShapesTest, ConeAlongTheTopAxisHasTwoCirclesAndASide) {
    bool ok = false;
    cone({1, 2, 10}, {1, 2, 0}, 2, 3, 4, 5, 6, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    ExpectCircle(stored[0], {1, 2, 10}, 2, kTop, "first end");
    ExpectCircle(stored[1], {1, 2, 0}, 3, kTop, "second end");
    // The side joins the circles at angle zero: x = 1 + 2 = 3 at the first end and 1 + 3 = 4 at
    // the second.
    ExpectLine(stored[2], {3, 2, 10}, {4, 2, 0}, "side");
    for (const ent& record : stored) {
        EXPECT_EQ(record.color, 4);
        EXPECT_EQ(record.level, 5);
        EXPECT_EQ(record.attrib.raw[8], 6);
    }
}

TEST_F(WireframeShapesTest, ConeAlongTheFrontAxisIsDrawnInTheFrontView) {
    bool ok = false;
    // Seen from the second end, the first lies along -y, which selects the front view; in the test
    // above it lies along +z, which selects the top view.
    cone({1, -10, 2}, {1, 0, 2}, 2, 3, 1, 1, 1, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    ExpectCircle(stored[0], {1, -10, 2}, 2, kFront, "first end");
    ExpectCircle(stored[1], {1, 0, 2}, 3, kFront, "second end");
    ExpectLine(stored[2], {3, -10, 2}, {4, 0, 2}, "side");
}

// The apex is a world point, whatever the construction plane.
TEST_F(WireframeShapesTest, ConeApexIsTheWorldEndUnderAnyConstructionPlane) {
    ASSERT_TRUE(Host::Globals::Planes::GetPlanes().SetActivePlane(PLANE_CONSTRUCTION, kFront));
    bool ok = false;
    // Radius 0 turns the first circle into a point record, so there are still three records. With
    // the front plane active, an apex taken in plane coordinates would end up elsewhere.
    cone({1, 2, 10}, {1, 2, 0}, 0, 3, 1, 1, 1, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    ASSERT_EQ(stored[0].type, P_ID);
    ExpectNear(stored[0].u.pt.pt, {1, 2, 10}, "apex");
    ExpectCircle(stored[1], {1, 2, 0}, 3, kTop, "base");
    ExpectLine(stored[2], {1, 2, 10}, {4, 2, 0}, "side");
}

TEST_F(WireframeShapesTest, ConeFailuresStopWhereTheyHappen) {
    struct Case {
        std::string name;
        HostPoint second;
        // Count marks a case without a scripted failure, which has to fail by its geometry alone.
        HostTest::HostCall fail;
        int successesBefore;
        std::size_t stored;
    };
    // The axis to (1, 2, 5) is slanted, so a view has to be added for it and HostPlanesAdd gets
    // its chance to fail.
    const Case cases[] = {
        {"ends within tol", {0, 0, 0.00004}, HostTest::HostCall::Count, 0, 0},
        {"no view", {0, 0, 5}, HostTest::HostCall::FindViewK, 0, 0},
        {"no new view", {1, 2, 5}, HostTest::HostCall::HostPlanesAdd, 0, 0},
        {"first circle", {0, 0, 5}, HostTest::HostCall::StoreEnt, 0, 0},
        {"second circle", {0, 0, 5}, HostTest::HostCall::StoreEnt, 1, 1},
        {"side line", {0, 0, 5}, HostTest::HostCall::StoreEnt, 2, 2},
    };
    for (const Case& c : cases) {
        HostTest::Reset();
        if (c.fail != HostTest::HostCall::Count)
            HostTest::FailCall(c.fail, c.successesBefore);
        bool ok = true;
        cone({0, 0, 0}, c.second, 1, 2, 1, 1, 1, ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(Stored().size(), c.stored) << c.name;
    }
}

TEST_F(WireframeShapesTest, CylinderRisesAlongItsViewsThirdAxisFromAWorldBase) {
    struct Case {
        short view;
        double height;
        p_3d top;
        short drawnIn;
        p_3d towardsAngleZero;
    };
    // The cone's axis runs from the top down to the base, so a cylinder standing on the top view is drawn
    // in the bottom view, and one in the front view in the back view.
    const Case cases[] = {
        {kTop, 5, {1, 2, 8}, kBottom, {1, 0, 0}},
        {kFront, 5, {1, -3, 3}, kBack, {-1, 0, 0}},
        {kTop, -5, {1, 2, -2}, kTop, {1, 0, 0}},
    };
    const p_3d base{1, 2, 3};
    for (const Case& c : cases) {
        HostTest::Reset();
        bool ok = false;
        cylinder(c.view, base, 2, c.height, 1, 1, 1, ok);
        ASSERT_TRUE(ok) << c.view;
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), 3u);
        const std::string what = "view " + std::to_string(c.view) + " height " + std::to_string(c.height);
        ExpectCircle(stored[0], base, 2, c.drawnIn, what + " base");
        ExpectCircle(stored[1], c.top, 2, c.drawnIn, what + " top");
        const p_3d& d = c.towardsAngleZero;
        // For the front view with height 5, angle zero points along -x in the back view: the base
        // end is (1 - 2, 2, 3) = (-1, 2, 3) and the top end (-1, -3, 3).
        ExpectLine(stored[2], {base.x + 2 * d.x, base.y + 2 * d.y, base.z + 2 * d.z},
                   {c.top.x + 2 * d.x, c.top.y + 2 * d.y, c.top.z + 2 * d.z}, what + " side");
    }
}

TEST_F(WireframeShapesTest, CylinderInAnUnknownViewStoresNothing) {
    bool ok = true;
    cylinder(99, {1, 2, 3}, 2, 5, 1, 1, 1, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(Stored().empty());
    // No lookup was made, so the view number is rejected before the cone's search for a view to
    // draw in.
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::FindViewK), 0);
}

} // namespace

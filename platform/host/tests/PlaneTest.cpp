/*
 * Checks the host's plane table: the standard planes, the active plane of each type, adding
 * planes, and lookup by id, name or matrix. Planes are reached through one global table that the
 * fixture resets, so a plane added in one test gets the same id, 8, in the next. Other tests fix
 * the byte layout of a plane and the tolerance used when planes are compared.
 */
#include "HostFixture.h"

#include "host/HostApp.h"
#include "host/Planes.h"

#include <cstring>

namespace {

using PlaneTest = HostFixture;

HostPlanes& Planes() {
    return Host::Globals::Planes::GetPlanes();
}

TEST_F(PlaneTest, StandardPlanesCarryTheirViews) {
    for (long id = 1; id <= 7; ++id) {
        const PlaneBase* plane = Planes().GetPlanePtrByID(id);
        ASSERT_NE(plane, nullptr) << id;
        EXPECT_EQ(plane->GetID(), id);
        EXPECT_EQ(plane->GetViewNo(Planes()), id);
        EXPECT_NE(dynamic_cast<const Plane*>(plane), nullptr);
    }
    // Ids 1 to 7 are taken by the standard planes; 0 stands for no plane, as the failed name
    // lookup below shows. Names are matched with regard to case.
    EXPECT_EQ(Planes().GetPlanePtrByID(0), nullptr);
    EXPECT_EQ(Planes().GetPlanePtrByID(8), nullptr);
    EXPECT_EQ(Planes().GetIDbyName(L"Front"), 2);
    EXPECT_EQ(Planes().GetIDbyName(L"front"), 0);
}

TEST_F(PlaneTest, ConstructionToolPlaneAndWcsStartOnTop) {
    for (const int type : {PLANE_CONSTRUCTION, PLANE_TOOL, PLANE_WCS}) {
        EXPECT_EQ(Planes().GetActivePlane(type, false).GetID(), 1) << type;
        EXPECT_EQ(Planes().GetActiveViewNo(type), 1) << type;
    }
}

TEST_F(PlaneTest, ActivePlanesAreSetPerType) {
    EXPECT_TRUE(Planes().SetActivePlane(PLANE_TOOL, 5));
    EXPECT_EQ(Planes().GetActivePlane(PLANE_TOOL, false).GetID(), 5);
    EXPECT_EQ(Planes().GetActivePlane(PLANE_CONSTRUCTION, false).GetID(), 1);
    // An unknown plane id or plane type is refused, and the active plane of that type stays in
    // place.
    EXPECT_FALSE(Planes().SetActivePlane(PLANE_WCS, 99));
    EXPECT_FALSE(Planes().SetActivePlane(7, 2));
    EXPECT_EQ(Planes().GetActivePlane(PLANE_WCS, false).GetID(), 1);
    HostTest::Reset();
    EXPECT_EQ(Planes().GetActivePlane(PLANE_TOOL, false).GetID(), 1);
}

TEST_F(PlaneTest, AddedPlaneGetsNewIdAndViewAndIsFoundByMatrix) {
    Plane plane;
    Matrix33 axes;
    // The rows are the plane's axes in world terms: x becomes (0, 1, 0) and y becomes (-1, 0, 0),
    // a quarter turn about z. The third row keeps its default.
    axes(0, 0) = 0;
    axes(0, 1) = 1;
    axes(0, 2) = 0;
    axes(1, 0) = -1;
    axes(1, 1) = 0;
    axes(1, 2) = 0;
    plane.SetMatrix33(axes);
    plane.SetName(L"Turned");
    plane.SetOrigin(PlanePoint(P3D(1, 2, 3)));
    // With true, the new plane also becomes the construction plane. The table assigns the id, so
    // the returned copy has it and the local plane is not the one to ask.
    const Plane added = Planes().Add(plane, true);
    EXPECT_EQ(added.GetID(), 8);
    EXPECT_EQ(added.GetViewNo(Planes()), 8);
    EXPECT_EQ(Planes().GetActivePlane(PLANE_CONSTRUCTION, false).GetID(), 8);
    EXPECT_EQ(Planes().FindView(axes), Planes().GetPlanePtrByID(8));
    EXPECT_EQ(Planes().GetIDbyName(L"Turned"), 8);
    EXPECT_EQ(added[0][1], 1.0);

    // The plane's view turns points like the plane's axes.
    p_3d p{1, 0, 0};
    // Input and output are the same point, which the call must allow. (1, 0, 0) measured along the
    // rows gives 0 for x and -1 for y.
    ASSERT_TRUE(world_to_view(p, 8, p));
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, -1.0);

    p_3d origin{};
    added.GetOrigin().Convert(origin);
    EXPECT_EQ(origin.z, 3.0);
    EXPECT_EQ(Planes().FindView(Matrix33(matrix_33{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}})), nullptr);
}

TEST_F(PlaneTest, IdAndOriginSitAtTheHostsBytePositions) {
    Plane plane;
    plane.SetOrigin(PlanePoint(P3D(4, 5, 6)));
    const Plane added = Planes().Add(plane, false);
    // Reads the raw bytes, because code that uses the fixed offsets depends on the layout and not
    // on the accessors. Adding or moving a member can break this while GetID still works.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&added);
    std::int32_t id = 0;
    std::memcpy(&id, bytes + kPlaneIdOffset, sizeof id);
    EXPECT_EQ(id, added.GetID());
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&added.GetOrigin()), bytes + kPlaneOriginOffset);
}

TEST_F(PlaneTest, MatrixAndOriginMustBothMatch) {
    Plane plane = Planes().GetActivePlane(PLANE_CONSTRUCTION, false);
    plane.SetOrigin(PlanePoint(P3D(1, 2, 3)));
    const Matrix33 top;
    Matrix33 turned;
    turned(0, 0) = 0;
    turned(0, 1) = 1;
    turned(1, 0) = -1;
    turned(1, 1) = 0;
    // One part is varied at a time: a turned matrix with the right origin fails, and so does the
    // right matrix with an origin 0.001 away. Half of kMatrixMatch still passes.
    EXPECT_TRUE(plane.MatrixAndOriginAreEqual(top, plane.GetOrigin(), false));
    EXPECT_TRUE(plane.MatrixAndOriginAreEqual(top, PlanePoint(P3D(1, 2, 3 + kMatrixMatch / 2)), false));
    EXPECT_FALSE(plane.MatrixAndOriginAreEqual(turned, plane.GetOrigin(), false));
    EXPECT_FALSE(plane.MatrixAndOriginAreEqual(top, PlanePoint(P3D(1, 2, 3.001)), false));
}

TEST(P3DTest, ElementsAreXYZ) {
    P3D p(1, 2, 3);
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 3.0);
    p[1] = 7;
    EXPECT_EQ(p.y, 7.0);
}

TEST_F(PlaneTest, ScriptedAddFailureAddsNothingAndGivesIdZero) {
    Plane plane;
    plane.SetName(L"Refused");
    HostTest::FailCall(HostTest::HostCall::HostPlanesAdd);
    EXPECT_EQ(Planes().Add(plane, true).GetID(), 0);
    EXPECT_EQ(Planes().GetIDbyName(L"Refused"), 0);
    EXPECT_EQ(Planes().GetPlanePtrByID(8), nullptr);
    EXPECT_EQ(Planes().GetActivePlane(PLANE_CONSTRUCTION, false).GetID(), 1);
    // The scripted failure is spent after one call, and the refused plane used up no id, so this
    // one gets 8. The refused call is still counted.
    EXPECT_EQ(Planes().Add(plane, false).GetID(), 8);
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::HostPlanesAdd), 2);
}

} // namespace

/*
 * Checks the plane helpers against the host's plane table: reading axes by id or from a plane,
 * setting and reading the current construction plane, reading the tool plane and WCS, and finding
 * or adding a plane by matrix and name. A test starts with seven standard planes with ids 1 to 7.
 * Added planes take the next ids, so an id of 8 or a changed plane count tells whether a helper
 * added something.
 */
#include "PlaneHelpers.h"

#include "FreshHost.h"

namespace {

HostPlanes& Planes() {
    return Host::Globals::Planes::GetPlanes();
}

constexpr long kTop = 1;
constexpr long kFront = 2;
constexpr long kRight = 5;
constexpr long kStandardPlaneCount = 7;

// Axes (0, 1, 0), (0, 0, 1), (1, 0, 0): the right view.
const matrix_33 kRightAxes{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
// A frame no standard view has: the top view turned a quarter about z.
const matrix_33 kTurnedAxes{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};

// Exact comparison is right here: the axes consist of 0, 1 and -1, which doubles hold without
// rounding. Row i is axis i.
void ExpectRows(const gte::Matrix<3, 3, double>& actual, const matrix_33& expected) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(actual(i, j), expected.m[i][j]) << i << ", " << j;
    }
}

// Asks for ids from 1 upwards until one is unknown, so it relies on ids without gaps.
long PlaneCount() {
    long count = 0;
    while (Planes().GetPlanePtrByID(count + 1))
        ++count;
    return count;
}

using PlaneHelpersTest = FreshHost;

TEST_F(PlaneHelpersTest, RowsAreTheAxes) {
    ExpectRows(GetGtePlane(kRight), kRightAxes);
    Plane right;
    ASSERT_TRUE(GetPlaneFromId(kRight, right));
    EXPECT_EQ(right.GetID(), kRight);
    ExpectRows(GetGtePlane(right), kRightAxes);
}

TEST_F(PlaneHelpersTest, UnknownIdIsIdentityAndLeavesThePlaneAlone) {
    ExpectRows(GetGtePlane(0L), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    // The id just past the standard planes, 8, is still unknown in a fresh host.
    ExpectRows(GetGtePlane(kStandardPlaneCount + 1), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    Plane out;
    // Filled with the front plane first, so that the failed lookup below would show if it
    // overwrote the plane.
    ASSERT_TRUE(GetPlaneFromId(kFront, out));
    EXPECT_FALSE(GetPlaneFromId(-3, out));
    EXPECT_EQ(out.GetID(), kFront);
}

TEST_F(PlaneHelpersTest, ConstructionPlaneIsSetAndRead) {
    EXPECT_EQ(GetSystemCplaneID(), kTop);
    SetSystemCplane(kFront);
    EXPECT_EQ(GetSystemCplaneID(), kFront);
    ExpectRows(SystemCplane(), {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}});
    SetSystemCplane(99); // refused by the host
    EXPECT_EQ(GetSystemCplaneID(), kFront);
    // The tool plane and WCS are not touched.
    ExpectRows(SystemTplane(), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    ExpectRows(SystemWCS(), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
}

TEST_F(PlaneHelpersTest, ActivePlanesOfEachTypeGiveTheirAxesAndOrigins) {
    Plane wcs;
    wcs.SetMatrix33(Matrix33(kTurnedAxes));
    wcs.SetOrigin(PlanePoint(P3D(1, 2, 3)));
    Plane tool;
    tool.SetMatrix33(Matrix33(kRightAxes));
    tool.SetOrigin(PlanePoint(P3D(-4, 5.5, 0)));
    Plane construction;
    construction.SetOrigin(PlanePoint(P3D(0, 0, -7)));
    // Add returns the stored plane, and its id is the one to activate; the local wcs is not the
    // table's entry.
    ASSERT_TRUE(Planes().SetActivePlane(PLANE_WCS, Planes().Add(wcs, false).GetID()));
    ASSERT_TRUE(Planes().SetActivePlane(PLANE_TOOL, Planes().Add(tool, false).GetID()));
    const long cplane = Planes().Add(construction, false).GetID();
    SetSystemCplane(cplane);

    ExpectRows(SystemWCS(), kTurnedAxes);
    ExpectRows(SystemTplane(), kRightAxes);
    // The planes were added in the order WCS, tool, construction, so the WCS has the id two below
    // the last: 8 when the construction plane is 10.
    EXPECT_EQ(HostSystemWCS().GetID(), cplane - 2);
    EXPECT_EQ(WCSOrigin().x, 1);
    EXPECT_EQ(WCSOrigin().y, 2);
    EXPECT_EQ(WCSOrigin().z, 3);
    EXPECT_EQ(TplaneOrigin().x, -4);
    EXPECT_EQ(TplaneOrigin().y, 5.5);
    EXPECT_EQ(TplaneOrigin().z, 0);
    EXPECT_EQ(CplaneOrigin().z, -7);
}

TEST_F(PlaneHelpersTest, UnnamedMatrixFindsTheViewAndAddsNothing) {
    // An empty name means that the matrix alone decides, so the standard right view is found.
    const Plane* found = PlaneFromMatrix(Matrix33(kRightAxes), CString());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetID(), kRight);
    EXPECT_EQ(PlaneCount(), kStandardPlaneCount);
    // The plane count alone would miss an attempted add that had no effect.
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::HostPlanesAdd), 0);
}

TEST_F(PlaneHelpersTest, NamedMatrixMatchesThePlaneOfThatNameWhateverItsOrigin) {
    Plane named;
    named.SetName(L"Fixture");
    named.SetMatrix33(Matrix33(kTurnedAxes));
    // The matrix passed below carries no origin, so a match has to ignore this one.
    named.SetOrigin(PlanePoint(P3D(10, 20, 30)));
    const long id = Planes().Add(named, false).GetID();
    const Plane* found = PlaneFromMatrix(Matrix33(kTurnedAxes), L"Fixture");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetID(), id);
    EXPECT_EQ(PlaneCount(), kStandardPlaneCount + 1);
}

TEST_F(PlaneHelpersTest, NewNameAddsAConstructionPlaneOnceAndFindsItAfterwards) {
    const Plane* added = PlaneFromMatrix(Matrix33(kTurnedAxes), L"Turned");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetID(), kStandardPlaneCount + 1);
    EXPECT_EQ(added->GetType(), PLANE_CONSTRUCTION);
    EXPECT_EQ(added->GetName(), L"Turned");
    ExpectRows(GetGtePlane(*added), kTurnedAxes);
    // Starts away from zero, so the zeros below must have been written by Convert.
    p_3d origin{1, 1, 1};
    added->GetOrigin().Convert(origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    EXPECT_EQ(origin.z, 0);
    EXPECT_EQ(GetSystemCplaneID(), kTop); // added, not made active
    // The same pointer comes back: the second call finds the stored plane and does not add
    // another.
    EXPECT_EQ(PlaneFromMatrix(Matrix33(kTurnedAxes), L"Turned"), added);

    // A standard view's matrix under a new name: a named copy, found again on the next call.
    const Plane* namedTop = PlaneFromMatrix(Matrix33(matrix_33{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), L"Mine");
    ASSERT_NE(namedTop, nullptr);
    EXPECT_EQ(namedTop->GetID(), kStandardPlaneCount + 2);
    EXPECT_EQ(PlaneFromMatrix(Matrix33(matrix_33{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), L"Mine"), namedTop);
    EXPECT_EQ(PlaneCount(), kStandardPlaneCount + 2);
}

TEST_F(PlaneHelpersTest, NameOfAPlaneWithOtherAxesAddsANamesakeOnce) {
    // Plane 1 has this name but other axes. A match needs both, so a second plane called Top is
    // added as 8.
    ASSERT_NE(PlaneFromMatrix(Matrix33(kTurnedAxes), L"Top"), nullptr);
    EXPECT_EQ(PlaneCount(), kStandardPlaneCount + 1);
    // The search must go on past plane 1, whose name fits and axes do not, and reach the namesake.
    // Stopping at the first name would add one more plane per call.
    const Plane* namesake = PlaneFromMatrix(Matrix33(kTurnedAxes), L"Top");
    ASSERT_NE(namesake, nullptr);
    EXPECT_EQ(namesake->GetID(), kStandardPlaneCount + 1);
    EXPECT_EQ(PlaneCount(), kStandardPlaneCount + 1);
    // The original keeps its axes.
    ExpectRows(GetGtePlane(kTop), {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
}

TEST_F(PlaneHelpersTest, FailedAddGivesNull) {
    // No standard view has the turned axes, so even without a name the helper has to add a plane
    // and runs into the failure.
    HostTest::FailCall(HostTest::HostCall::HostPlanesAdd);
    EXPECT_EQ(PlaneFromMatrix(Matrix33(kTurnedAxes), CString()), nullptr);
    EXPECT_EQ(PlaneCount(), kStandardPlaneCount);
    // The failure applied to one call and left nothing behind: the same request now succeeds.
    EXPECT_NE(PlaneFromMatrix(Matrix33(kTurnedAxes), CString()), nullptr);
}

} // namespace

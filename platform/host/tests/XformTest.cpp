/*
 * Tests storing transformed copies of entities. xform_setup records a transform, and later calls
 * of xform_store_ent apply it to the record they are given and add the result to the database. The
 * expected values come from Apply, an independent mapping of the source's endpoints, compared with
 * the endpoints of the stored copy.
 */
#include "HostFixture.h"

#include "host/HostCurveSurfGeom.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

using HostTest::HostCall;

constexpr double kClose = 1e-12;
constexpr double kPi = std::numbers::pi;

// Flattens the matrix row by row: element 5 comes from row 1, column 2. The record starts zeroed,
// so fields not set here have a known value.
xform_record Transform(const matrix_33& m, p_3d offset) {
    xform_record t{};
    for (int i = 0; i < 9; ++i)
        t.matrix[i] = m.m[i / 3][i % 3];
    t.offset[0] = offset.x;
    t.offset[1] = offset.y;
    t.offset[2] = offset.z;
    return t;
}

// Multiplies by the matrix first and adds the offset afterwards, so the offset itself is never
// turned or scaled.
p_3d Apply(const xform_record& t, p_3d p) {
    const double* m = t.matrix;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + t.offset[0],
            m[3] * p.x + m[4] * p.y + m[5] * p.z + t.offset[1],
            m[6] * p.x + m[7] * p.y + m[8] * p.z + t.offset[2]};
}

void ExpectNear(p_3d a, p_3d b, const char* what) {
    EXPECT_NEAR(a.x, b.x, kClose) << what;
    EXPECT_NEAR(a.y, b.y, kClose) << what;
    EXPECT_NEAR(a.z, b.z, kClose) << what;
}

constexpr matrix_33 kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// The columns are the images of the axes: here x goes to y, and y goes to -x.
constexpr matrix_33 kTurnAboutZ{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
constexpr matrix_33 kTurnAboutY{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}};
constexpr matrix_33 kMirrorX{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr matrix_33 kDouble{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
constexpr matrix_33 kStretchX{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr matrix_33 kTilt{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}; // about x: the top view's plane stands up

ent Arc(short view) {
    ent record{};
    record.type = A_ID;
    record.u.ar.c = {1, 0, 0.5};
    record.u.ar.r = 1.5;
    record.u.ar.sa = kPi / 6;
    record.u.ar.sw = kPi / 2;
    record.u.ar.view = view;
    return record;
}

ent Line() {
    ent record{};
    record.type = L_ID;
    record.u.li = {{1, 0, 0}, {2, 1, 3}};
    return record;
}

ent Point() {
    ent record{};
    record.type = P_ID;
    record.u.pt.pt = {1, 2, 3};
    return record;
}

ent Spline() {
    ent record{};
    record.type = S_ID;
    return record;
}

class XformTest : public HostFixture {};

TEST_F(XformTest, StoresAMappedCopyOfPointsLinesAndArcsThatStayArcsOfTheirView) {
    struct Case {
        const char* what;
        ent source;
        matrix_33 matrix;
        bool stored;
        double radiusScale;
    };
    // An arc is stored only if it is still a circular arc in a plane parallel to its view's. The
    // front view's normal is world -y: a turn about y keeps it, while a turn about z sends it to
    // +x. Stretching only x would turn the circle into an ellipse.
    const Case cases[] = {
        {"point", Point(), kTurnAboutZ, true, 1},
        {"line", Line(), kTurnAboutY, true, 1},
        {"arc moved", Arc(1), kIdentity, true, 1},
        {"arc turned in its plane", Arc(1), kTurnAboutZ, true, 1},
        {"arc mirrored in its plane", Arc(1), kMirrorX, true, 1},
        {"arc scaled", Arc(1), kDouble, true, 2},
        {"front-view arc turned about its normal", Arc(2), kTurnAboutY, true, 1},
        {"front-view arc turned out of its plane", Arc(2), kTurnAboutZ, false, 0},
        {"arc stretched", Arc(1), kStretchX, false, 0},
        {"arc tilted", Arc(1), kTilt, false, 0},
        {"spline", Spline(), kIdentity, false, 0},
    };
    for (const Case& c : cases) {
        // Clears the database for each case, so the counts below are 1 for the source alone and 2
        // with its copy.
        HostTest::Reset();
        const ent source = Store(c.source);
        const xform_record t = Transform(c.matrix, {0.25, -3, 2});
        xform_setup(t, XFORM_ROTATE);
        // The call overwrites its record with the stored copy, so source stays separate for the
        // comparisons.
        ent record = source;
        DB_LIST_ENT* node = nullptr;
        // Starts as the opposite of the expected result, so the call has to write it in either
        // case.
        bool ok = !c.stored;
        xform_store_ent(record, ok, &node, true);
        ASSERT_EQ(ok, c.stored) << c.what;
        if (!c.stored) {
            EXPECT_EQ(HostTest::DatabaseEntities().size(), 1u) << c.what;
            continue;
        }
        ASSERT_EQ(HostTest::DatabaseEntities().size(), 2u) << c.what;
        EXPECT_NE(record.id, source.id) << c.what;
        // The record, the returned node and the end of the database list must all name the new
        // entity.
        EXPECT_EQ(node, record.eptr) << c.what;
        EXPECT_EQ(db_end, record.eptr) << c.what;
        // Bit 14 has to be set on the copy and stay clear on its source.
        EXPECT_TRUE(sel_bit_is_on(*node->eptr, 14)) << c.what;
        EXPECT_FALSE(sel_bit_is_on(*source.eptr->eptr, 14)) << c.what;
        EXPECT_EQ(record.color, source.color) << c.what;
        p_3d start{}, end{}, copyStart{}, copyEnd{};
        ASSERT_TRUE(curve_endpoints(source, start, end)) << c.what;
        ASSERT_TRUE(curve_endpoints(*node->eptr, copyStart, copyEnd)) << c.what;
        // Start is compared with start and end with end, so the copy must keep its direction even
        // when mirrored.
        ExpectNear(copyStart, Apply(t, start), c.what);
        ExpectNear(copyEnd, Apply(t, end), c.what);
        if (source.type == A_ID) {
            EXPECT_NEAR(record.u.ar.r, source.u.ar.r * c.radiusScale, kClose) << c.what;
            // Only the magnitude is compared, because a mirrored arc runs the other way round.
            EXPECT_NEAR(std::abs(record.u.ar.sw), std::abs(source.u.ar.sw), kClose) << c.what;
            EXPECT_EQ(record.u.ar.view, source.u.ar.view) << c.what;
        }
    }
}

TEST_F(XformTest, SetupIsKeptForTests) {
    EXPECT_EQ(HostTest::LastXformSetup().calls, 0);
    const xform_record t = Transform(kMirrorX, {1, 2, 3});
    xform_setup(t, XFORM_MIRROR);
    const HostTest::XformSetup setup = HostTest::LastXformSetup();
    EXPECT_EQ(setup.calls, 1);
    EXPECT_EQ(setup.type, XFORM_MIRROR);
    // Compares the raw bytes, so the whole record must be kept, not just the matrix and offset.
    EXPECT_EQ(std::memcmp(&setup.transform, &t, sizeof t), 0);
}

TEST_F(XformTest, NothingIsStoredBeforeASetupOrWhenScriptedToFail) {
    ent record = Store(Point());
    const ent before = record;
    bool ok = true;
    // The null node argument shows that the caller need not ask for the new node.
    xform_store_ent(record, ok, nullptr, true);
    EXPECT_FALSE(ok);
    xform_setup(Transform(kIdentity, {1, 0, 0}), XFORM_TRANSLATE);
    HostTest::FailCall(HostCall::XformStoreEnt);
    xform_store_ent(record, ok, nullptr, true);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(HostTest::DatabaseEntities().size(), 1u);
    // The scripted failure is used up and the setup is still in force, so the same call now
    // succeeds and moves x from 1 to 2.
    xform_store_ent(record, ok, nullptr, true);
    EXPECT_TRUE(ok);
    EXPECT_EQ(record.u.pt.pt.x, 2.0);
}

} // namespace

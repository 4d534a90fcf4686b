/*
 * Exercises a set of surfaces that projects points onto its members, using planes stored in the
 * simulated host. Plain projection takes the first member that accepts the point, while
 * closest-point and view projection compare the hits of several members. The set remembers the
 * last member and UV between calls, so the order of calls within a test matters. The host logs
 * each projection with its tag and start UV, which shows which members were asked and from where.
 */
#include "SurfaceFixture.h"

#include "HostMultiAxSurfaces.h"
#include "hostmiscfncs.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"

#include <memory>

namespace {

// Reads the base's protected state of any set, copies included.
struct SetState : ISurfaces {
    // Naming the member through SetState gives access to the protected field, yet the pointer's
    // type belongs to ISurfaces. It can therefore be applied to any set without a cast, and the
    // same holds for the other accessors.
    static std::uint64_t LastIndex(const ISurfaces& set) { return set.*(&SetState::m_lastIndex); }
    static const UVPoint& LastUV(const ISurfaces& set) { return set.*(&SetState::m_lastUV); }
    static double Tolerance(const ISurfaces& set) { return set.*(&SetState::m_tolerance); }
    static const ISurface* Member(const ISurfaces& set, std::size_t k) {
        return (set.*(&SetState::m_surfaces))[k].get();
    }
    static void SetLast(ISurfaces& set, std::uint64_t index, const UVPoint& uv) {
        set.*(&SetState::m_lastIndex) = index;
        set.*(&SetState::m_lastUV) = uv;
    }
    static void SetViewMatrix(ISurfaces& set, const gte::Matrix<3, 3, double>& matrix) {
        set.*(&SetState::m_viewMatrix) = matrix;
    }
    static const gte::Matrix<3, 3, double>& ViewMatrix(const ISurfaces& set) {
        return set.*(&SetState::m_viewMatrix);
    }
};

// A surface of another kind than the host's: it never projects and has no entity.
class NotAHostSurface : public ISurface {
public:
    NotAHostSurface() : ISurface(0.01) {}
    bool Defined() const override { return true; }
    bool Trimmed() const override { return false; }
    bool OuterTrimmed() const override { return false; }
    bool Flat() const override { return true; }
    bool CalcPoint(double, double, VectorEnt&) const override { return false; }
    bool CalcNormal(double, double, VectorEnt&) const override { return false; }
    void CalcBoundingBox() override {}
    void GetUVConstSurfaceEdges(std::vector<SurfacePointList>&) const override {}
    ProjectionStatus CalcProjectedPoint(const VectorEnt&, const UVPoint&, bool, bool, bool, bool, double,
                                        double, SurfacePoint&) const override {
        return PROJECTION_NONE;
    }
};

class HostMultiAxSurfacesTest : public SurfaceFixture {
protected:
    // The bounding box is computed here because projections use it to turn points away before the
    // host is asked.
    static std::shared_ptr<TrelixSurf> Member(const HostTest::SurfaceSetup& setup) {
        auto surface = std::make_shared<TrelixSurf>(HostTest::StoreSurface(setup), kChord, 1);
        surface->CalcBoundingBox();
        return surface;
    }

    // Two planes over the strip x in [0.5, 1]: z = 0 on [0, 1] x [0, 1] (tag 0) and z = 1 on
    // [0.5, 1.5] x [0, 1] (tag 1).
    void MakeOverlapping() {
        lower = Member(Plane(0.0, 0.0, 0));
        upper = Member(Plane(1.0, 0.5, 1));
        set.push_back(lower);
        set.push_back(upper);
    }

    // Tags in the order in which the host was asked, over all calls logged so far in the test.
    static std::vector<std::int32_t> ProjectedTags() {
        std::vector<std::int32_t> tags;
        for (const auto& call : HostTest::SurfaceProjections())
            tags.push_back(call.tag);
        return tags;
    }

    HostMultiAxSurfaces set;
    std::shared_ptr<TrelixSurf> lower, upper;
};

TEST_F(HostMultiAxSurfacesTest, ANewSetTakesTheHostsChordToleranceAndCopiesShareMembers) {
    HostTest::SetTolerances(tol, nc_tol, 0.025);
    HostMultiAxSurfaces fresh;
    EXPECT_EQ(SetState::Tolerance(fresh), 0.025);
    fresh.push_back(Member(Plane()));
    // Copy construction, assignment and CopySurfaces all copy the pointers, so a change to a
    // surface shows in every copy of the set.
    const HostMultiAxSurfaces copy(fresh);
    HostMultiAxSurfaces assigned;
    assigned = fresh;
    EXPECT_EQ(SetState::Member(copy, 0), SetState::Member(fresh, 0));
    EXPECT_EQ(SetState::Member(assigned, 0), SetState::Member(fresh, 0));
    const std::unique_ptr<ISurfaces> whole = fresh.CopySurfaces();
    ASSERT_EQ(whole->size(), 1u);
    EXPECT_EQ(SetState::Member(*whole, 0), SetState::Member(fresh, 0));
}

TEST_F(HostMultiAxSurfacesTest, CopyingChosenMembersKeepsTheirOrderAndSkipsIndicesPastTheEnd) {
    std::shared_ptr<TrelixSurf> members[3] = {Member(Plane()), Member(Plane(1)), Member(Plane(2))};
    for (const auto& member : members)
        set.push_back(member);
    SetState::SetLast(set, 2, UVPoint(0.25, 0.75));
    auto turned = gte::Matrix<3, 3, double>::Zero();
    turned(0, 1) = 1;
    turned(1, 0) = -1;
    turned(2, 2) = 1;
    SetState::SetViewMatrix(set, turned);

    // Index 2 is given twice and taken twice, and 9 lies past the three members and is dropped,
    // which leaves members 2, 0, 2.
    const std::unique_ptr<ISurfaces> chosen = set.CopySurfaces({2, 0, 2, 9});
    ASSERT_EQ(chosen->size(), 3u);
    EXPECT_EQ(SetState::Member(*chosen, 0), members[2].get());
    EXPECT_EQ(SetState::Member(*chosen, 1), members[0].get());
    EXPECT_EQ(SetState::Member(*chosen, 2), members[2].get());
    // The owners are the local array, the original set and two places in the chosen set.
    EXPECT_EQ(members[2].use_count(), 4);
    // The remembered index is copied as it stands and not translated to the new order.
    EXPECT_EQ(SetState::LastIndex(*chosen), 2u);
    EXPECT_EQ(SetState::LastUV(*chosen).v, 0.75);
    EXPECT_EQ(SetState::ViewMatrix(*chosen)(1, 0), -1);
    EXPECT_EQ(SetState::Tolerance(*chosen), SetState::Tolerance(set));
    EXPECT_EQ(set.CopySurfaces({})->size(), 0u);
}

TEST_F(HostMultiAxSurfacesTest, AnEmptySetFindsNothingAndChangesNothing) {
    SurfacePoint out;
    out.m_point = {9, 9, 9};
    EXPECT_EQ(set.CalcProjectedPoint({0, 0, 0}, 1.0, 1.0, out), PROJECTION_NONE);
    for (const bool given : {false, true}) {
        // Both values are tried because the flag is passed by reference and must come back
        // unchanged when nothing is hit.
        bool useLast = given;
        EXPECT_EQ(set.CalcProjectedPoint({0, 0, 0}, 1.0, 1.0, out, useLast), PROJECTION_NONE);
        EXPECT_EQ(useLast, given);
    }
    bool useGivenUV = false;
    EXPECT_EQ(set.CalcViewProjectedPoint({0, 0, 0}, out, useGivenUV), PROJECTION_NONE);
    EXPECT_EQ(set.CalcClosestPoint({0, 0, 0}, 1.0, 1.0, out), PROJECTION_NONE);
    ExpectVector(out.m_point, {9, 9, 9});
}

TEST_F(HostMultiAxSurfacesTest, TheFirstAcceptingMemberOrTheNearestHitWins) {
    MakeOverlapping();
    // The point lies 0.6 above the lower plane and 0.4 below the upper one. Both are in reach, so
    // the first acceptance and the nearest hit give different members.
    const VectorEnt point{0.75, 0.5, 0.6};
    SurfacePoint first, nearest;
    EXPECT_EQ(set.CalcProjectedPoint(point, 1.0, 0.0, first), PROJECTION_PROJECTED);
    EXPECT_EQ(first.m_surface, lower.get());
    ExpectVector(first.m_point, {0.75, 0.5, 0});
    ExpectVector(first.m_normal, {0, 0, 1});
    EXPECT_EQ(set.CalcClosestPoint(point, 1.0, 0.0, nearest), PROJECTION_PROJECTED);
    EXPECT_EQ(nearest.m_surface, upper.get());
    ExpectVector(nearest.m_point, {0.75, 0.5, 1});
    ExpectVector(nearest.m_normal, {0, 0, 1});
    // The first call stops after tag 0 accepts; the closest-point call asks 0 and 1 before it
    // decides.
    EXPECT_EQ(ProjectedTags(), (std::vector<std::int32_t>{0, 0, 1}));
}

TEST_F(HostMultiAxSurfacesTest, TheNearestHitOfTwoAtOneDistanceIsTheFirst) {
    // Both planes coincide, so each hit is 0.2 away. A later hit has to be strictly nearer to
    // replace an earlier one.
    const auto a = Member(Plane(0.0, 0.0, 1));
    const auto b = Member(Plane(0.0, 0.0, 2));
    set.push_back(a);
    set.push_back(b);
    SurfacePoint out;
    EXPECT_EQ(set.CalcClosestPoint({0.3, 0.3, 0.2}, 1.0, 0.0, out), PROJECTION_PROJECTED);
    EXPECT_EQ(out.m_surface, a.get());
}

TEST_F(HostMultiAxSurfacesTest, TheRememberedMemberIsTriedFirstOnlyWhenAsked) {
    MakeOverlapping();
    SurfacePoint out;
    bool useLast = false;
    // Points at the upper plane, which would also accept the point. The lower one winning shows
    // that the remembered member is ignored while useLast is false.
    SetState::SetLast(set, 1, UVPoint(0.1, 0.1));
    ASSERT_EQ(set.CalcProjectedPoint({0.75, 0.5, 0.6}, 1.0, 0.0, out, useLast), PROJECTION_PROJECTED);
    // The flag is both input and output: a hit turns it on, so the next call with the same
    // variable starts from the remembered member.
    EXPECT_TRUE(useLast);
    EXPECT_EQ(SetState::LastIndex(set), 0u);
    EXPECT_EQ(SetState::LastUV(set).u, 0.75);
    EXPECT_EQ(SetState::LastUV(set).v, 0.5);
    ExpectVector(out.m_normal, {0, 0, 1});

    // The remembered member hits again: it keeps its place and takes the new UV.
    ASSERT_EQ(set.CalcProjectedPoint({0.8, 0.5, 0.6}, 1.0, 0.0, out, useLast), PROJECTION_PROJECTED);
    EXPECT_EQ(SetState::LastIndex(set), 0u);
    EXPECT_EQ(SetState::LastUV(set).u, 0.8);

    // Beside the remembered member: it is tried from the last UV, then every member from its cloud.
    ASSERT_EQ(set.CalcProjectedPoint({1.25, 0.5, 0.6}, 1.0, 0.0, out, useLast), PROJECTION_PROJECTED);
    EXPECT_EQ(SetState::LastIndex(set), 1u);
    // The upper plane begins at x = 0.5, so x = 1.25 gives u = 0.75. The UV belongs to the member
    // that was hit.
    EXPECT_EQ(SetState::LastUV(set).u, 0.75);
    EXPECT_EQ(out.m_surface, upper.get());

    const auto calls = HostTest::SurfaceProjections();
    // One projection for the first call, one for the second, and three for the third: the
    // remembered member, the same member again in the full pass, then the upper plane.
    EXPECT_EQ(ProjectedTags(), (std::vector<std::int32_t>{0, 0, 0, 0, 1}));
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_NE(calls[0].start.x, 0.1) << "not from the remembered UV without useLast";
    // The second and third calls start from the u left by the call before them, 0.75 and 0.8. The
    // full pass that follows starts elsewhere.
    EXPECT_EQ(calls[1].start.x, 0.75);
    EXPECT_EQ(calls[2].start.x, 0.8);
    EXPECT_NE(calls[3].start.x, 0.8);

    // No member takes it: nothing remembered changes.
    useLast = false;
    EXPECT_EQ(set.CalcProjectedPoint({5, 5, 5}, 1.0, 0.0, out, useLast), PROJECTION_NONE);
    EXPECT_FALSE(useLast);
    EXPECT_EQ(SetState::LastIndex(set), 1u);
    EXPECT_EQ(SetState::LastUV(set).u, 0.75);
}

class ViewProjectionTest : public HostMultiAxSurfacesTest {
protected:
    // Planes rising along y, z = 4/3 y (+ 0.3 for the upper one), and a plane far above both.
    void SetUp() override {
        HostMultiAxSurfacesTest::SetUp();
        HostTest::SurfaceSetup tilted = Plane();
        tilted.yAxis = {0, 0.6, 0.8};
        tilted.tag = 1;
        rising = Member(tilted);
        tilted.origin = {0, 0, 0.3};
        tilted.tag = 2;
        raised = Member(tilted);
        // The raised plane comes first, so taking the first hit instead of the nearest would give
        // the wrong member in the tests below.
        set.push_back(raised);
        set.push_back(rising);
        set.push_back(Member(Plane(5.0, 0.0, 3)));
        // Index 7 is beyond the three members, so a changed index can only come from the
        // projection.
        SetState::SetLast(set, 7, UVPoint(0.125, 0.25));
    }

    std::shared_ptr<TrelixSurf> rising, raised;
};

TEST_F(ViewProjectionTest, TheHitNearestToThePointWinsAndItsNormalIsRefreshed) {
    SurfacePoint out;
    bool useGivenUV = true;
    // At y = 0.3 the rising plane has z = 0.4 and the raised one z = 0.7, so the distances from z
    // = 0.5 are 0.1 and 0.2.
    ASSERT_EQ(set.CalcViewProjectedPoint({0.5, 0.3, 0.5}, out, useGivenUV), PROJECTION_PROJECTED);
    EXPECT_EQ(out.m_surface, rising.get());
    ExpectVector(out.m_point, {0.5, 0.3, 0.4}, 1e-12);
    // The cross product of the axes (1, 0, 0) and (0, 0.6, 0.8).
    ExpectVector(out.m_normal, {0, -0.8, 0.6}, 1e-12);
    EXPECT_EQ(SetState::LastIndex(set), 1u);
    // View projection updates the remembered member but leaves the remembered UV alone.
    EXPECT_EQ(SetState::LastUV(set).u, 0.125) << "the last UV is not slot 4's";
    EXPECT_TRUE(useGivenUV);
    const auto calls = HostTest::SurfaceProjections();
    ASSERT_EQ(calls.size(), 2u) << "the far plane's box turns the point away";
    EXPECT_EQ(calls[0].view, 1);
    // With useGivenUV on, the start is (0, 0) and not the set's last UV of (0.125, 0.25).
    EXPECT_EQ(calls[0].start.x, 0.0);
    EXPECT_EQ(calls[0].start.y, 0.0);
}

TEST_F(ViewProjectionTest, ThePointIsTurnedByTheSetsMatrixAndMeasuredUnturned) {
    // A quarter turn about z: the row vector (x, y, z) times the matrix is (-y, x, z).
    auto turned = gte::Matrix<3, 3, double>::Zero();
    turned(0, 1) = 1;
    turned(1, 0) = -1;
    turned(2, 2) = 1;
    SetState::SetViewMatrix(set, turned);
    SurfacePoint out;
    bool useGivenUV = false;
    // The matrix turns this point into (0.5, 0.3, 0.5), so the planes are hit where they were in
    // the test above. Measured from the unturned point, the squared distances are 0.69 to the
    // rising plane and 0.72 to the raised one, so the rising plane still wins.
    ASSERT_EQ(set.CalcViewProjectedPoint({0.3, -0.5, 0.5}, out, useGivenUV), PROJECTION_PROJECTED);
    EXPECT_EQ(out.m_surface, rising.get());
    ExpectVector(out.m_point, {0.5, 0.3, 0.4}, 1e-12);
    EXPECT_NE(HostTest::SurfaceProjections().at(0).start.x, 0.0) << "started from the cloud";
}

TEST_F(HostMultiAxSurfacesTest, ClearingSelectionBitsPassesOverOtherSurfacesAndRepaints) {
    std::vector<ent> records;
    for (const double height : {0.0, 1.0}) {
        ent record = HostTest::StoreSurface(Plane(height));
        sel_bit_turn_on(record, 4);
        // The bit is set only in the local copy until the record is rewritten. Without this step
        // the stored entity would never have carried it.
        ASSERT_EQ(rewrite_ent(record, 0), 0);
        records.push_back(record);
        set.push_back(std::make_shared<TrelixSurf>(record, kChord, 1));
    }
    // This member is no TrelixSurf and has no record to clear, so the set has to skip it and not
    // treat it as one.
    set.push_back(std::make_shared<NotAHostSurface>());
    set.ClearSelBits();
    for (const ent& record : records) {
        // Read back from the database, because the local records still have the bit on.
        ent stored{};
        ASSERT_TRUE(GetEntFromId(record.id, stored, -1));
        EXPECT_FALSE(sel_bit_is_on(stored, 4));
    }
    // One repaint for the whole set, not one for each surface.
    EXPECT_EQ(HostTest::RepaintCount(), 1);
}

} // namespace

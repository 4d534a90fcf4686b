/*
 * Checks the shared behaviour of ISurface through the flat plane, and the copying of surface sets
 * through a minimal set. Tests build their own surfaces, so the expected numbers follow from the
 * rectangle [0, 2] x [0, 1] and its nine cloud points. The cloud resolution is the exception: it
 * is library-wide state, which the test that changes it must put back.
 */
#include "FlatTestSurface.h"

#include "pelo/ISurfaces.h"
#include "pelo/PeloTestControl.h"

#include <gtest/gtest.h>

namespace {

TEST(ISurfaceTest, ParameterCornersAndLimits) {
    FlatTestSurface surface;
    EXPECT_EQ(surface.MinU(), 0.0);
    EXPECT_EQ(surface.MaxU(), 2.0);
    EXPECT_EQ(surface.MinV(), 0.0);
    EXPECT_EQ(surface.MaxV(), 1.0);
    EXPECT_EQ(surface.LimitU(-1), 0.0);
    EXPECT_EQ(surface.LimitU(1.5), 1.5);
    EXPECT_EQ(surface.LimitU(9), 2.0);
    EXPECT_EQ(surface.LimitV(1.25), 1.0);
}

TEST(ISurfaceTest, NewSurfacesTakeTheCloudResolutionSetForThem) {
    // Makes the protected resolution readable. Its constructor sets nothing itself, so N() shows
    // what the base class chose: the library-wide setting for null, the source's value otherwise.
    struct Resolution : FlatTestSurface {
        explicit Resolution(const ISurface* other) : FlatTestSurface(other) {}
        std::uint64_t N() const { return m_cloudResolution; }
    };
    EXPECT_EQ(PeloTest::CloudResolution(), 10u);
    PeloTest::SetCloudResolution(4);
    EXPECT_EQ(Resolution(nullptr).N(), 4u);
    const FlatTestSurface source; // sets its own resolution, 3, which a copy takes over
    EXPECT_EQ(Resolution(&source).N(), 3u);
    // Restores the default for later tests. The checks above are EXPECTs, which do not end the
    // test, so this line is reached even when one fails.
    PeloTest::SetCloudResolution(10);
    EXPECT_EQ(Resolution(nullptr).N(), 10u);
}

TEST(ISurfaceTest, WorldCoordinatesWhileTheViewMatrixIsTheIdentity) {
    FlatTestSurface surface;
    EXPECT_TRUE(surface.IsInWorldCoordinates());
    // A quarter turn about z. Starting from zero matters, as only the three nonzero entries are
    // set.
    auto turned = gte::Matrix<3, 3, double>::Zero();
    turned(0, 1) = 1;
    turned(1, 0) = -1;
    turned(2, 2) = 1;
    surface.UpdateViewMatrix(turned);
    EXPECT_FALSE(surface.IsInWorldCoordinates());
    // Going back to the identity shows that the answer follows the current matrix, not whether one
    // was ever set.
    surface.UpdateViewMatrix(gte::Matrix<3, 3, double>::Identity());
    EXPECT_TRUE(surface.IsInWorldCoordinates());
}

TEST(ISurfaceTest, ClosestCloudPoint) {
    FlatTestSurface surface;
    // Of u = 0, 1, 2 the nearest to 1.9 is 2, and of v = 0, 0.5, 1 the nearest to 0.6 is 0.5. The
    // height 5 is the same for all nine points.
    const SurfacePoint near = surface.FindClosestCloudPointTo({1.9, 0.6, 5}, false);
    EXPECT_EQ(near.m_uv.u, 2.0);
    EXPECT_EQ(near.m_uv.v, 0.5);
    EXPECT_EQ(near.m_surface, &surface);
    EXPECT_EQ(surface.GetPointCloud(true).size(), 9u);
}

TEST(ISurfaceTest, ClosestEdgePointWithinTheTolerance) {
    FlatTestSurface surface;
    SurfacePoint out;
    double distance = 0;
    // The point lies 0.001 below the edge v = 0, inside the tolerance of 0.002, so it lands on
    // (1.5, 0).
    ASSERT_TRUE(surface.CalcClosestEdgePoint3D({1.5, -0.001, 0}, EDGE_POINT_ANY, out, distance, 0.002));
    EXPECT_NEAR(distance, 0.001, 1e-15);
    EXPECT_EQ(out.m_point.x, 1.5);
    EXPECT_EQ(out.m_point.y, 0.0);
    EXPECT_EQ(out.m_uv.u, 1.5);
    EXPECT_EQ(out.m_surface, &surface);
    // The nearest edges are 0.5 away in the plane and the point is 0.1 above it, about 0.51 in
    // all. The call fails, yet still reports that distance.
    EXPECT_FALSE(surface.CalcClosestEdgePoint3D({1.5, 0.5, 0.1}, EDGE_POINT_ANY, out, distance, 0.002));
    EXPECT_NEAR(distance, std::hypot(0.1, 0.5), 1e-12);

    // In the plane of the view, the height plays no part.
    ASSERT_TRUE(surface.CalcClosestEdgePoint2D({2.001, 0.5, 7}, out, 0.002));
    EXPECT_EQ(out.m_uv.v, 0.5);
}

TEST(ISurfaceTest, BoxCornersComeFromTheExtremesPerAxis) {
    FlatTestSurface surface;
    surface.SetExtremes({0, 0, -1}, {2, 1, 1}, true);
    // Different view extremes show that the two sets are kept apart.
    surface.SetExtremes({5, 5, 5}, {6, 6, 6}, false);
    EXPECT_EQ(surface.MinPt(true).m_point.z, -1.0);
    EXPECT_EQ(surface.MaxPt(true).m_point.y, 1.0);
    EXPECT_EQ(surface.MinPt(false).m_point.x, 5.0);
}

TEST(ISurfaceTest, BoundaryProfilesLieInTheParameterPlane) {
    FlatTestSurface surface;
    const ProfileList& profiles = surface.ParaBoundaryProfiles();
    // An ASSERT, since the next line indexes the first profile.
    ASSERT_EQ(profiles.m_profiles.size(), 1u);
    EXPECT_EQ(profiles.m_profiles[0]->m_entities.size(), 4u);
}

TEST(ISurfaceTest, CopyFromAPointerTakesEveryMember) {
    FlatTestSurface surface;
    surface.SetExtremes({0, 0, 0}, {2, 1, 0}, true);
    const FlatTestSurface copy(static_cast<const ISurface*>(&surface));
    EXPECT_EQ(copy.MaxU(), 2.0);
    EXPECT_EQ(copy.MaxPt(true).m_point.x, 2.0);
    EXPECT_EQ(copy.GetPointCloud(true).size(), 9u);
    // Copied cloud points still name the source as their surface, so they are usable only while it
    // lives.
    EXPECT_EQ(copy.GetPointCloud(true)[0].m_surface, &surface);
    const FlatTestSurface fromNull(static_cast<const ISurface*>(nullptr));
    EXPECT_TRUE(fromNull.GetPointCloud(true).empty());
}

// The smallest concrete set: its projections find nothing and leave their outputs alone, and
// copying by indices ignores them and copies the whole set.
class TestSet : public ISurfaces {
public:
    std::unique_ptr<ISurfaces> CopySurfaces() override { return std::make_unique<TestSet>(*this); }
    std::unique_ptr<ISurfaces> CopySurfaces(const std::vector<std::uint64_t>&) override {
        return CopySurfaces();
    }
    ProjectionStatus CalcProjectedPoint(const VectorEnt&, double, double, SurfacePoint&) const override {
        return PROJECTION_NONE;
    }
    ProjectionStatus CalcProjectedPoint(const VectorEnt&, double, double, SurfacePoint&, bool&) override {
        return PROJECTION_NONE;
    }
    ProjectionStatus CalcViewProjectedPoint(const VectorEnt&, SurfacePoint&, bool&) override {
        return PROJECTION_NONE;
    }
    ProjectionStatus CalcClosestPoint(const VectorEnt&, double, double, SurfacePoint&) const override {
        return PROJECTION_NONE;
    }
    // Returns a reference so that looking at a member does not raise its use count, which a test
    // checks.
    const std::shared_ptr<ISurface>& Member(std::size_t i) const { return m_surfaces[i]; }
};

TEST(ISurfacesTest, CopiesShareTheirMembers) {
    TestSet set;
    EXPECT_EQ(set.size(), 0u);
    set.push_back(std::make_shared<FlatTestSurface>());
    set.push_back(std::make_shared<FlatTestSurface>());
    const std::unique_ptr<ISurfaces> copy = set.CopySurfaces();
    EXPECT_EQ(copy->size(), 2u);
    EXPECT_EQ(static_cast<TestSet&>(*copy).Member(1), set.Member(1));
    TestSet assigned;
    assigned = set;
    // The three owners are set, copy and assigned.
    EXPECT_EQ(assigned.Member(0).use_count(), 3);
}

} // namespace

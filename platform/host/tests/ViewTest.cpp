/*
 * Checks the matrices of standard views 1 to 7 and the point conversions built on them. The rows
 * of a matrix are the view's axes in world coordinates, so world_to_view takes components along
 * the rows and view_to_world undoes that. Both report an unknown view by returning false.
 */
#include "HostFixture.h"

#include "host/HostApp.h"

#include <cmath>

namespace {

using ViewTest = HostFixture;

constexpr double kExact = 1e-12;

double Dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST_F(ViewTest, TopViewIsTheIdentity) {
    matrix_33 m{};
    ASSERT_TRUE(get_view_matrix(1, m));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(m.m[i][j], i == j ? 1.0 : 0.0);
    }
    p_3d p{1, 2, 3};
    // Input and output are the same object, so the conversion must read all the coordinates before
    // it writes one.
    ASSERT_TRUE(view_to_world(p, 1, p));
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 3.0);
}

TEST_F(ViewTest, StandardViewsAreRightHandedRotations) {
    for (short view = 1; view <= 7; ++view) {
        matrix_33 m{};
        ASSERT_TRUE(get_view_matrix(view, m)) << view;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(Dot(m.m[i], m.m[j]), i == j ? 1.0 : 0.0, kExact) << view;
        }
        const double* x = m.m[0];
        const double* y = m.m[1];
        const double cross[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                                 x[0] * y[1] - x[1] * y[0]};
        // Orthonormal rows alone would admit a mirrored frame; the triple product is +1 for a
        // right-handed one and -1 for a mirrored one.
        EXPECT_NEAR(Dot(cross, m.m[2]), 1.0, kExact) << view;
    }
}

TEST_F(ViewTest, ViewCoordinatesAreComponentsAlongTheViewsAxes) {
    // Front view: its x is world x, its y world z, its z world minus y.
    HostPoint p(1, 2, 3);
    ASSERT_TRUE(world_to_view(p, 2, p));
    // World (1, 2, 3) has the front view components x = 1, z = 3 and -y = -2.
    EXPECT_NEAR(p.x, 1, kExact);
    EXPECT_NEAR(p.y, 3, kExact);
    EXPECT_NEAR(p.z, -2, kExact);
    ASSERT_TRUE(view_to_world(p, 2, p));
    EXPECT_NEAR(p.x, 1, kExact);
    EXPECT_NEAR(p.y, 2, kExact);
    EXPECT_NEAR(p.z, 3, kExact);
}

TEST_F(ViewTest, RoundTripThroughEveryViewKeepsThePoint) {
    for (short view = 1; view <= 7; ++view) {
        const p_3d world{0.3, -7.25, 12.5};
        p_3d inView{};
        p_3d back{};
        ASSERT_TRUE(world_to_view(world, view, inView));
        ASSERT_TRUE(view_to_world(inView, view, back));
        EXPECT_NEAR(back.x, world.x, kExact) << view;
        EXPECT_NEAR(back.y, world.y, kExact) << view;
        EXPECT_NEAR(back.z, world.z, kExact) << view;
        // Equal distance from the origin shows that a view only rotates, without offset or scale.
        EXPECT_NEAR(std::hypot(inView.x, inView.y, inView.z), std::hypot(world.x, world.y, world.z), kExact);
    }
}

TEST_F(ViewTest, UnknownViewsLeaveThePointAlone) {
    // 0 and 8 are the direct neighbours of the valid range 1 to 7.
    for (const short view : {0, -1, 8, 300}) {
        p_3d p{1, 2, 3};
        matrix_33 m{};
        EXPECT_FALSE(get_view_matrix(view, m)) << view;
        EXPECT_FALSE(view_to_world(p, view, p)) << view;
        EXPECT_FALSE(world_to_view(p, view, p)) << view;
        EXPECT_EQ(p.x, 1.0);
        EXPECT_EQ(p.z, 3.0);
    }
}

} // namespace

/*
 * Looks up views by the direction of their third axis with find_view_k, which can also add a
 * missing view. Seven standard views come first, so the first view added gets number 8. Success
 * comes back through ok, and on failure the caller's view number must stay as it was.
 */
#include "HostFixture.h"

#include "host/HostApp.h"
#include "host/Planes.h"

#include <cmath>
#include <limits>

namespace {

using ViewLookupTest = HostFixture;

constexpr short kStandardViewCount = 7;

TEST_F(ViewLookupTest, FindsTheFirstViewWithTheThirdAxis) {
    struct Case {
        p_3d direction;
        short view;
    };
    // The length of the direction does not matter: (0, 0, -5) finds view 4.
    for (const Case c : {Case{{0, 0, 1}, 1}, Case{{0, 0, -5}, 4}, Case{{0, -1, 0}, 2}, Case{{1, 0, 0}, 5},
                         Case{{1, -1, 1}, 7}}) {
        short view = 0;
        bool ok = false;
        find_view_k(c.direction, view, false, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(view, c.view);
    }
    EXPECT_EQ(Host::Globals::Planes::GetPlanes().GetPlanePtrByID(kStandardViewCount + 1), nullptr);
}

TEST_F(ViewLookupTest, CreatesARightHandedViewOnlyWhenAsked) {
    // The length is 3, so the created third axis must be (1/3, 2/3, 2/3).
    const p_3d direction{1, 2, 2};
    short view = 1;
    bool ok = true;
    find_view_k(direction, view, false, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(view, 1);

    find_view_k(direction, view, true, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(view, kStandardViewCount + 1);
    matrix_33 axes;
    ASSERT_TRUE(get_view_matrix(view, axes));
    const double unit[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(axes.m[2][j], unit[j], 1e-15);
    // The rows of the matrix are the view's axes; their dot products must form the identity.
    const auto& a = axes.m;
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) {
            const double dot = a[i][0] * a[k][0] + a[i][1] * a[k][1] + a[i][2] * a[k][2];
            EXPECT_NEAR(dot, i == k ? 1.0 : 0.0, 1e-15) << i << k;
        }
    }
    // First axis crossed with the second gives the third.
    EXPECT_NEAR(a[0][1] * a[1][2] - a[0][2] * a[1][1], a[2][0], 1e-15);
    EXPECT_NEAR(a[0][2] * a[1][0] - a[0][0] * a[1][2], a[2][1], 1e-15);
    EXPECT_NEAR(a[0][0] * a[1][1] - a[0][1] * a[1][0], a[2][2], 1e-15);

    // The new view is found again, not created twice.
    short again = 1;
    // (2, 4, 4) has the same direction as (1, 2, 2), so even with creation allowed the add count
    // stays at 1.
    find_view_k(p_3d{2, 4, 4}, again, true, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(again, view);
    EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::HostPlanesAdd), 1);
}

TEST_F(ViewLookupTest, NoDirectionOrAFailureGivesNoView) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const p_3d direction : {p_3d{0, 0, 0}, p_3d{nan, 0, 1}}) {
        short view = 3;
        bool ok = true;
        find_view_k(direction, view, true, ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(view, 3);
    }
    short view = 3;
    bool ok = true;
    HostTest::FailCall(HostTest::HostCall::FindViewK);
    find_view_k(p_3d{0, 0, 1}, view, true, ok);
    EXPECT_FALSE(ok);
    HostTest::FailCall(HostTest::HostCall::HostPlanesAdd);
    // No standard view has this direction, so the lookup gets as far as adding one, where the
    // scripted failure waits.
    find_view_k(p_3d{0, 1, 1}, view, true, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(view, 3);
    matrix_33 axes;
    EXPECT_FALSE(get_view_matrix(kStandardViewCount + 1, axes));
}

} // namespace

/*
 * Checks the host's global state: tolerances, units, construction depth, level and main frame can
 * be changed by a test, and HostTest::Reset brings the defaults back. A separate test without the
 * fixture covers point comparison.
 */
#include "HostFixture.h"

#include "host/HostApp.h"
#include "host/HostCoreBase.h"
#include "host/HostMachineDef.h"
#include "host/SysTypes.h"
#include "mfc/CWnd.h"
#include "win/Window.h"

namespace {

using GlobalsTest = HostFixture;

TEST_F(GlobalsTest, ResetRestoresTheValuesOfANewInchPart) {
    HostTest::SetTolerances(0.1, 0.2, 0.3);
    HostTest::SetMetric(true);
    // Values that differ from the defaults, so the checks after Reset cannot pass by accident.
    constr_depth = 5;
    main_level = 9;
    EXPECT_EQ(tol, 0.1);
    EXPECT_EQ(nc_tol, 0.2);
    EXPECT_EQ(curve_chord_dev, 0.3);
    EXPECT_TRUE(IsMetric());
    HostTest::Reset();
    EXPECT_EQ(tol, 0.00005);
    EXPECT_EQ(nc_tol, 0.0001);
    EXPECT_EQ(curve_chord_dev, 0.001);
    EXPECT_FALSE(IsMetric());
    EXPECT_EQ(constr_depth, 0.0);
    EXPECT_EQ(main_level, 1);
}

TEST_F(GlobalsTest, TheMainFrameHasALiveWindowUnlessRemoved) {
    CWnd* frame = get_MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(IsWindow(frame->GetSafeHwnd()));
    HostTest::SetMainFramePresent(false);
    EXPECT_EQ(get_MainFrame(), nullptr);
    HostTest::Reset();
    EXPECT_NE(get_MainFrame(), nullptr);
}

TEST(PointCompareTest, EqualUpToAndIncludingTheTolerance) {
    // The tolerance applies to the straight distance. (1.3, 2.4, 3) is 0.3 and 0.4 away, thus 0.5
    // in all: 0.4999 refuses it although both axes alone would pass.
    struct Case {
        HostPoint b;
        double tolerance;
        bool equal;
    };
    const HostPoint a(1, 2, 3);
    for (const Case& c :
         {Case{{1, 2, 3}, 0.0, true}, Case{{1, 2, 3.5}, 0.5, true}, Case{{1, 2, 3.5}, 0.49, false},
          Case{{1.3, 2.4, 3}, 0.5, true}, Case{{1.3, 2.4, 3}, 0.4999, false}}) {
        EXPECT_EQ(p3Equal(a, c.b, c.tolerance), c.equal) << c.b.x << " " << c.b.z << " " << c.tolerance;
    }
}

} // namespace

/*
 * Checks monitor lookup, window rectangles and the record of position calls. Tests set up monitors
 * or windows through the test control, call the Windows functions and compare the results. All of
 * that state is shared by the process, so the fixture resets it on both sides of each test.
 */
#include "win/WindowPlacement.h"
#include "win/WinTestControl.h"
#include "win/Window.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { WinTest::Reset(); }
    void TearDown() override { WinTest::Reset(); }
};

TEST_F(WindowPlacementTest, MonitorsHoldTheirLeftAndTopEdgesOnly) {
    const RECT left{-1280, 0, 0, 1024};
    const RECT main{0, 0, 1920, 1080};
    // The list order makes `main` the primary monitor, although `left` has the smaller
    // coordinates.
    WinTest::SetMonitors({main, left});
    struct Case {
        POINT point;
        int monitor; // 1-based position in the list, 0 for none
    };
    for (const Case c : {Case{{0, 0}, 1}, Case{{1919, 1079}, 1}, Case{{1920, 0}, 0}, Case{{0, 1080}, 0},
                         Case{{-1, 0}, 2}, Case{{-1280, 1023}, 2}, Case{{-1281, 0}, 0}, Case{{-1, 1024}, 0},
                         Case{{INT_MIN, INT_MIN}, 0}, Case{{INT_MAX, INT_MAX}, 0}}) {
        const HMONITOR found = MonitorFromPoint(c.point, MONITOR_DEFAULTTONULL);
        // Handles are opaque, so the expected one is looked up through a point well inside the
        // monitor; the flag 0 is MONITOR_DEFAULTTONULL.
        const HMONITOR expected =
            c.monitor ? MonitorFromPoint(c.monitor == 1 ? POINT{1, 1} : POINT{-1, 1}, 0) : nullptr;
        EXPECT_EQ(found, expected) << c.point.x << "," << c.point.y;
    }
    const HMONITOR primary = MonitorFromPoint({1, 1}, MONITOR_DEFAULTTONULL);
    const HMONITOR second = MonitorFromPoint({-1, 1}, MONITOR_DEFAULTTONULL);
    EXPECT_NE(primary, second);
    EXPECT_EQ(MonitorFromPoint({-5000, 5}, MONITOR_DEFAULTTOPRIMARY), primary);
    // The left monitor is -1280 + 5000 = 3720 away, the main one 5000.
    EXPECT_EQ(MonitorFromPoint({-5000, 5}, MONITOR_DEFAULTTONEAREST), second);
    // Extreme coordinates: both monitors are 2^31 away vertically, and the main one is nearer
    // horizontally by 1920. The sum of the squares would not fit in a signed 64-bit integer.
    EXPECT_EQ(MonitorFromPoint({INT_MAX, INT_MIN}, MONITOR_DEFAULTTONEAREST), primary);

    WinTest::SetMonitors({});
    // Even the nearest monitor is null when the list is empty.
    EXPECT_EQ(MonitorFromPoint({1, 1}, MONITOR_DEFAULTTONEAREST), nullptr);
    WinTest::Reset();
    EXPECT_NE(MonitorFromPoint({1919, 1079}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint({1920, 1079}, MONITOR_DEFAULTTONULL), nullptr);
}

TEST_F(WindowPlacementTest, PositionCallsMoveSizeAndAreRecorded) {
    const HWND window = WinTest::CreateTestWindow(L"dialog");
    // Filled with other values, so that the zeros below must come from the call.
    RECT rect{1, 2, 3, 4};
    ASSERT_TRUE(GetWindowRect(window, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 0);
    ASSERT_TRUE(WinTest::SetWindowRect(window, {10, 20, 110, 70}));
    EXPECT_TRUE(WinTest::WindowPosCalls().empty());

    struct Case {
        int x, y, cx, cy;
        UINT flags;
        RECT after;
    };
    // The cases build on each other: each starts from the rectangle the previous one left. The
    // second keeps the first one's 30 x 40 size, the third keeps the second one's corner, and the
    // last changes nothing.
    for (const Case c :
         {Case{5, 6, 30, 40, SWP_NOREDRAW, {5, 6, 35, 46}}, Case{50, 60, 0, 0, SWP_NOSIZE, {50, 60, 80, 100}},
          Case{0, 0, 10, 10, SWP_NOMOVE, {50, 60, 60, 70}},
          Case{9, 9, 9, 9, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, {50, 60, 60, 70}}}) {
        ASSERT_TRUE(SetWindowPos(window, HWND_BOTTOM, c.x, c.y, c.cx, c.cy, c.flags));
        ASSERT_TRUE(GetWindowRect(window, &rect));
        EXPECT_EQ(rect.left, c.after.left);
        EXPECT_EQ(rect.top, c.after.top);
        EXPECT_EQ(rect.right, c.after.right);
        EXPECT_EQ(rect.bottom, c.after.bottom);
    }
    const auto calls = WinTest::WindowPosCalls();
    // The call that neither moved nor sized the window counts too, while SetWindowRect adds no
    // entry.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].window, window);
    EXPECT_EQ(calls[0].insertAfter, HWND_BOTTOM);
    EXPECT_EQ(calls[1].x, 50);
    EXPECT_EQ(calls[3].flags, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
}

TEST_F(WindowPlacementTest, NoWindowNoRectangle) {
    const HWND window = WinTest::CreateTestWindow(L"gone");
    ASSERT_TRUE(WinTest::SetWindowRect(window, {10, 20, 110, 70}));
    ASSERT_TRUE(DestroyWindow(window));
    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(GetWindowRect(window, &rect));
    // A failed call leaves the caller's rectangle as it was.
    EXPECT_EQ(rect.left, 1);
    EXPECT_FALSE(SetWindowPos(window, HWND_TOP, 0, 0, 1, 1, 0));
    EXPECT_FALSE(WinTest::SetWindowRect(window, {}));
    // The refused SetWindowPos must leave no record.
    EXPECT_TRUE(WinTest::WindowPosCalls().empty());
    // A new window that happens to get the old handle starts at the origin.
    const HWND next = WinTest::CreateTestWindow(L"new");
    ASSERT_TRUE(GetWindowRect(next, &rect));
    EXPECT_EQ(rect.right, 0);
    EXPECT_FALSE(GetWindowRect(next, nullptr));
}

} // namespace

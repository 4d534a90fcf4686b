/*
 * Checks that CWnd's placement calls reach the window with the right handles, using the list of
 * recorded calls, and that the thread object can be removed, restored and reset.
 */
#include "mfc/CWnd.h"
#include "mfc/MfcTestControl.h"
#include "mfc/WinThread.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

namespace {

TEST(CWndPlacementTest, RectangleAndPositionGoToTheWindow) {
    WinTest::Reset();
    CWnd window;
    window.Attach(WinTest::CreateTestWindow(L"dialog"));
    window.SetWindowPos(&CWnd::wndTop, 10, 20, 30, 40, SWP_NOREDRAW);
    RECT rect{};
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect.left, 10);
    // Top 20 plus height 40 gives 60.
    EXPECT_EQ(rect.bottom, 60);
    for (const CWnd* insertAfter : {&CWnd::wndTop, &CWnd::wndBottom, &CWnd::wndTopMost, &CWnd::wndNoTopMost,
                                    static_cast<const CWnd*>(nullptr)})
        window.SetWindowPos(insertAfter, 0, 0, 1, 1, 0);
    const auto calls = WinTest::WindowPosCalls();
    // One placement above and five in the loop; index 0 is the first placement, so the loop's
    // calls start at 1.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].insertAfter, HWND_TOP);
    EXPECT_EQ(calls[2].insertAfter, HWND_BOTTOM);
    EXPECT_EQ(calls[3].insertAfter, HWND_TOPMOST);
    EXPECT_EQ(calls[4].insertAfter, HWND_NOTOPMOST);
    EXPECT_EQ(calls[5].insertAfter, HWND_TOP);

    CWnd none;
    RECT untouched{1, 2, 3, 4};
    // With no window attached the handle is null, and the rectangle must keep its values.
    none.GetWindowRect(&untouched);
    EXPECT_EQ(untouched.right, 3);
    WinTest::Reset();
}

TEST(CWndPlacementTest, TheThreadObjectAndItsMainWindowAreRemovable) {
    MfcTest::Reset();
    ASSERT_NE(AfxGetThread(), nullptr);
    EXPECT_EQ(AfxGetThread()->m_pMainWnd, nullptr);
    CWnd main;
    AfxGetThread()->m_pMainWnd = &main;
    MfcTest::SetThreadObjectPresent(false);
    EXPECT_EQ(AfxGetThread(), nullptr);
    MfcTest::SetThreadObjectPresent(true);
    ASSERT_NE(AfxGetThread(), nullptr);
    // The restored object is a new one, so the main window set before the removal is gone.
    EXPECT_EQ(AfxGetThread()->m_pMainWnd, nullptr);
    AfxGetThread()->m_pMainWnd = &main;
    // Reset replaces an object that is present as well, which also drops the pointer to the local
    // `main`.
    MfcTest::Reset();
    EXPECT_EQ(AfxGetThread()->m_pMainWnd, nullptr);
}

} // namespace

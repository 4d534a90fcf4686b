/*
 * Follows one window's text from creation to destruction, after which writes fail and reads come
 * back empty.
 */
#include "win/Window.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTest, TextBelongsToALiveWindow) {
    WinTest::Reset();
    const HWND window = WinTest::CreateTestWindow(L"start");
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetWindowTextLengthW(window), 5);
    EXPECT_TRUE(SetWindowTextW(window, L"metric"));
    wchar_t buffer[4];
    // Four slots hold three characters plus the terminator, so "metric" is cut to "met".
    EXPECT_EQ(GetWindowTextW(window, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"met");

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(SetWindowTextW(window, L"x"));
    // The failed read must also clear the "met" left in the buffer.
    EXPECT_EQ(GetWindowTextW(window, buffer, 4), 0);
    EXPECT_STREQ(buffer, L"");
}

} // namespace

/*
 * Checks message boxes and debug output through the test control: answers are scripted first,
 * boxes are then shown, and the record is read back. Scripts and records are shared by the whole
 * process, so the fixture resets them before each test.
 */
#include "win/MessageBox.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { WinTest::Reset(); }
};

TEST_F(MessageBoxTest, UnscriptedBoxesAnswerWithTheirFirstButton) {
    struct Case {
        UINT type;
        int answer;
    };
    // The last case adds an icon to the button set, 0x3 | 0x20 = 0x23, to show that icon bits do
    // not affect the default answer.
    for (const Case c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDOK}, Case{MB_YESNO, IDYES},
                         Case{MB_YESNOCANCEL | MB_ICONQUESTION, IDYES}}) {
        EXPECT_EQ(MessageBoxW(nullptr, L"t", L"c", c.type), c.answer) << c.type;
    }
}

TEST_F(MessageBoxTest, ScriptedAnswersComeInOrderAndEveryBoxIsKept) {
    const HWND owner = WinTest::CreateTestWindow(L"owner");
    WinTest::ScriptMessageBoxAnswers({IDNO, IDYES});
    EXPECT_EQ(MessageBoxW(owner, L"first", L"Caption", MB_YESNO), IDNO);
    EXPECT_EQ(WinTest::PendingMessageBoxAnswers(), 1u);
    EXPECT_EQ(MessageBoxW(nullptr, L"second", nullptr, MB_YESNO), IDYES);
    // Both scripted answers are used up by now, so this box falls back to its first button.
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, L"third", MB_OK), IDOK);

    const auto shown = WinTest::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text, L"first");
    EXPECT_EQ(shown[0].caption, L"Caption");
    EXPECT_EQ(shown[0].type, MB_YESNO);
    EXPECT_EQ(shown[0].answer, IDNO);
    // A null caption or text is recorded as an empty one.
    EXPECT_EQ(shown[1].caption, L"");
    EXPECT_EQ(shown[2].text, L"");
}

TEST_F(MessageBoxTest, DebugOutputIsKeptPerCall) {
    OutputDebugStringW(L"one\n");
    OutputDebugStringW(nullptr);
    EXPECT_EQ(WinTest::DebugOutput(), (std::vector<std::wstring>{L"one\n", L""}));
    WinTest::Reset();
    EXPECT_TRUE(WinTest::DebugOutput().empty());
}

} // namespace

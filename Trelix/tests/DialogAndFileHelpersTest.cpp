/*
 * Checks two groups of helpers: the dialog ones against simulated windows, monitors and resource
 * modules, the file ones against real files in a temporary folder. The dialog tests change
 * process-wide state such as the current resource module and the unit system, so HostTest::Reset
 * runs before and after each of them. The file tests compare whole lists, so the order of the
 * paths counts as much as their presence.
 */
#include "DialogAndFileHelpers.h"

#include "host/HostTestControl.h"
#include "mfc/CWnd.h"
#include "mfc/ModuleState.h"
#include "mfc/WinThread.h"
#include "win/StringTable.h"
#include "win/WinTestControl.h"
#include "win/WindowPlacement.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using WinTest::FakeModule;

constexpr UINT kMetricId = 101;
constexpr UINT kInchId = 102;

class DialogHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostTest::Reset();
        // The initial text lets a test tell a window that was left alone from one whose text was
        // emptied.
        window.Attach(WinTest::CreateTestWindow(L"units"));
    }
    void TearDown() override { HostTest::Reset(); }

    CString WindowText() const {
        CString text;
        window.GetWindowTextW(text);
        return text;
    }

    // Never used by name: its existence is what makes the two strings loadable, and only from
    // module 1. Module 2 and the host program have neither.
    const win::StringTable strings{FakeModule(1), LANG_ENGLISH_US, {{kMetricId, L"mm"}, {kInchId, L"in"}}};
    CWnd window;
};

TEST_F(DialogHelpersTest, UnitsTextFollowsTheUnitSystemFromTheGivenModule) {
    const HINSTANCE host = AfxGetResourceHandle();
    // After a reset the unit system is not metric, so the inch string is expected until SetMetric
    // switches it.
    EXPECT_TRUE(SetUnitsText(&window, kMetricId, kInchId, FakeModule(1)));
    EXPECT_EQ(WindowText(), L"in");
    HostTest::SetMetric(true);
    EXPECT_TRUE(SetUnitsText(&window, kMetricId, kInchId, FakeModule(1)));
    EXPECT_EQ(WindowText(), L"mm");
    // Passing a module must not leave it behind as the current one.
    EXPECT_EQ(AfxGetResourceHandle(), host);
}

TEST_F(DialogHelpersTest, UnitsTextWithoutAModuleLoadsFromTheCurrentOne) {
    AfxSetResourceHandle(FakeModule(1));
    EXPECT_TRUE(SetUnitsText(&window, kMetricId, kInchId, nullptr));
    EXPECT_EQ(WindowText(), L"in");
    EXPECT_EQ(AfxGetResourceHandle(), FakeModule(1));
    // From the host program's module the string does not exist: the text is emptied.
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
    // The result is still true: it tells that there was a window to write to, not that the string
    // was found.
    EXPECT_TRUE(SetUnitsText(&window, kMetricId, kInchId, nullptr));
    EXPECT_EQ(WindowText(), L"");
}

TEST_F(DialogHelpersTest, UnitsTextWithoutAWindowIsFalseAndLeavesTheModule) {
    const HINSTANCE host = AfxGetResourceHandle();
    EXPECT_FALSE(SetUnitsText(nullptr, kMetricId, kInchId, FakeModule(1)));
    EXPECT_EQ(AfxGetResourceHandle(), host);
    EXPECT_EQ(WindowText(), L"units");
}

TEST_F(DialogHelpersTest, ResourceStringsByModuleOrFromTheCurrentOne) {
    EXPECT_EQ(LoadResourceString(kMetricId, FakeModule(1)), L"mm");
    EXPECT_EQ(LoadResourceString(kMetricId, nullptr), L"");
    EXPECT_EQ(LoadResourceString(999, FakeModule(1)), L"");
    AfxSetResourceHandle(FakeModule(1));
    EXPECT_EQ(LoadResourceString(kInchId, nullptr), L"in");
    // A given module is the only one searched. The current module does hold this string, but it is
    // not used as a fallback.
    EXPECT_EQ(LoadResourceString(kInchId, FakeModule(2)), L"");
    EXPECT_EQ(AfxGetResourceHandle(), FakeModule(1));
}

TEST_F(DialogHelpersTest, DialogPlacement) {
    constexpr RECT kLeftMonitor{-1920, 0, 0, 1080};
    constexpr RECT kMainMonitor{0, 0, 1920, 1080};
    // Ends at the largest int, so a centre computed there overflows if the edges are added as
    // 32-bit values.
    constexpr RECT kFarMonitor{INT_MAX - 1000, 0, INT_MAX, 1080};
    struct Placed {
        int x;
        int y;
    };
    struct Case {
        const char* name;
        RECT dialog;
        std::optional<RECT> mainWindow; // none: the thread object has no main window
        std::optional<Placed> placed;   // none: left where it is
    };
    // The odd sums show the rounding: (100 + 901) / 2 is 500 and (100 + 701) / 2 is 400. That
    // centre becomes the dialog's top-left corner, not its middle.
    const RECT main{100, 100, 901, 701};
    // A dialog stays put when its top-left and bottom-right corners both lie on a monitor. A
    // monitor's right and bottom edges are outside it, so a corner at (1919, 1079) is on screen
    // while x = 1920 or y = 1080 is not. Otherwise it moves, provided the main window is more than
    // 5 wide and high and its centre is on a monitor.
    for (const Case& c : {
             // Worked centres: 100 and 106 give 103. -101 and 0 give -50, where rounding down
             // would give -51. INT_MAX - 100 and INT_MAX give INT_MAX - 50, although their sum
             // does not fit in an int. The edges 3000 and 4000 give 3500, which is on none of the
             // three monitors, so that dialog is left alone.
             Case{"on screen", {10, 10, 400, 300}, main, std::nullopt},
             Case{"last pixel on screen", {1500, 700, 1919, 1079}, main, std::nullopt},
             Case{"right edge on the screen's edge", {1500, 700, 1920, 1000}, main, Placed{500, 400}},
             Case{"bottom edge on the screen's edge", {1500, 700, 1800, 1080}, main, Placed{500, 400}},
             Case{"top-left off screen", {-2000, 10, 300, 200}, main, Placed{500, 400}},
             Case{"wholly off screen", {5000, 5000, 5300, 5200}, main, Placed{500, 400}},
             Case{"no main window", {5000, 5000, 5300, 5200}, std::nullopt, std::nullopt},
             Case{"main window 5 wide", {5000, 5000, 5300, 5200}, RECT{100, 100, 105, 700}, std::nullopt},
             Case{"main window 5 high", {5000, 5000, 5300, 5200}, RECT{100, 100, 700, 105}, std::nullopt},
             Case{"main window 6 by 6", {5000, 5000, 5300, 5200}, RECT{100, 100, 106, 106}, Placed{103, 103}},
             Case{"main window inverted", {5000, 5000, 5300, 5200}, RECT{700, 700, 100, 100}, std::nullopt},
             Case{"centre off screen", {5000, 5000, 5300, 5200}, RECT{3000, 0, 4000, 500}, std::nullopt},
             Case{"centre truncated toward zero",
                  {5000, 5000, 5300, 5200},
                  RECT{-101, 10, 0, 21},
                  Placed{-50, 15}},
             Case{"edges summed in 64 bits",
                  {5000, 5000, 5300, 5200},
                  RECT{INT_MAX - 100, 0, INT_MAX, 100},
                  Placed{INT_MAX - 50, 50}},
         }) {
        HostTest::Reset();
        WinTest::SetMonitors({kMainMonitor, kLeftMonitor, kFarMonitor});
        CWnd dialog;
        dialog.Attach(WinTest::CreateTestWindow(L"dialog"));
        WinTest::SetWindowRect(dialog.GetSafeHwnd(), c.dialog);
        CWnd mainWindow;
        if (c.mainWindow) {
            mainWindow.Attach(WinTest::CreateTestWindow(L"main"));
            WinTest::SetWindowRect(mainWindow.GetSafeHwnd(), *c.mainWindow);
            // The window is local to this pass while the thread object outlives it, so the reset
            // at the top of the next pass, or in TearDown, has to come before the pointer is read
            // again.
            AfxGetThread()->m_pMainWnd = &mainWindow;
        }

        EnsureDialogIsOnScreen(dialog);

        const auto calls = WinTest::WindowPosCalls();
        if (!c.placed) {
            // Leaving the dialog where it is means making no positioning call at all, not one with
            // the old coordinates.
            EXPECT_TRUE(calls.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].window, dialog.GetSafeHwnd()) << c.name;
        EXPECT_EQ(calls[0].insertAfter, HWND_TOP) << c.name;
        EXPECT_EQ(calls[0].x, c.placed->x) << c.name;
        EXPECT_EQ(calls[0].y, c.placed->y) << c.name;
        // The call carries a size as well as a position, so the dialog's own width and height have
        // to be passed on unchanged.
        EXPECT_EQ(calls[0].cx, c.dialog.right - c.dialog.left) << c.name;
        EXPECT_EQ(calls[0].cy, c.dialog.bottom - c.dialog.top) << c.name;
        EXPECT_EQ(calls[0].flags, SWP_NOREDRAW) << c.name;
    }
}

TEST_F(DialogHelpersTest, NoThreadObjectLeavesTheDialog) {
    WinTest::SetWindowRect(window.GetSafeHwnd(), RECT{5000, 5000, 5100, 5100});
    // Differs from the "no main window" case above: there the thread object exists and only its
    // window is missing.
    MfcTest::SetThreadObjectPresent(false);
    EnsureDialogIsOnScreen(window);
    EXPECT_TRUE(WinTest::WindowPosCalls().empty());
}

// A folder of its own under the system's temporary folder, removed with everything in it.
class PartFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the string must be writable, and
        // after the call it holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "partfiles-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directory(root / "parts");
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // helper lists the folder.
    void MakeFile(const std::filesystem::path& relative) const { std::ofstream(root / relative) << "part"; }
    CString Text(const std::filesystem::path& relative) const { return CString((root / relative).wstring()); }
    // The parts folder as callers write it, with or without its final separator.
    CString PartsFolder(bool withSeparator) const { return Text("parts") + (withSeparator ? L"/" : L""); }

    std::filesystem::path root;
};

TEST_F(PartFilesTest, FilesOfATypeInsideTheFolder) {
    MakeFile("parts/b.hpart");
    MakeFile("parts/A.HPART");
    MakeFile("parts/c.hepart");
    MakeFile("parts/d.hpart.txt");
    // A folder whose name fits the extension must not be listed.
    std::filesystem::create_directory(root / "parts/x.hpart");
    // The old entry must be gone afterwards: the helper replaces the list and does not append to
    // it.
    std::vector<CString> found{CString(L"stale")};
    GetFilesOfTypeInFolder(PartsFolder(true), L".hpart", found);
    // The extension matches regardless of case, but only as a whole and at the end of the name,
    // which rules out .hepart and .hpart.txt.
    EXPECT_EQ(found, (std::vector<CString>{Text("parts/A.HPART"), Text("parts/b.hpart")}));
}

TEST_F(PartFilesTest, WithoutTheSeparatorTheParentIsSearchedAndItsOwnPathsReturned) {
    MakeFile("parts/inside.hpart");
    MakeFile("parts2.hpart");
    MakeFile("other.hpart");
    std::vector<CString> found;
    // The folder text is used as a plain prefix of the path. Without the separator it matches
    // names in the parent that begin with "parts", so parts2.hpart is found, while other.hpart and
    // the file inside the folder are not.
    GetFilesOfTypeInFolder(PartsFolder(false), L".hpart", found);
    EXPECT_EQ(found, std::vector<CString>{Text("parts2.hpart")});
}

TEST_F(PartFilesTest, OneFileNoneOrNoFolder) {
    std::vector<CString> found{CString(L"stale")};
    GetFilesOfTypeInFolder(PartsFolder(true), L".hpart", found);
    EXPECT_TRUE(found.empty());
    MakeFile("parts/only.hpart");
    GetFilesOfTypeInFolder(PartsFolder(true), L".hpart", found);
    EXPECT_EQ(found, std::vector<CString>{Text("parts/only.hpart")});
    found = {CString(L"stale")};
    // A folder that does not exist empties the list just as one without matches does.
    GetFilesOfTypeInFolder(Text("missing/"), L".hpart", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(PartFilesTest, AnEmptyExtensionListsFilesButNotFolders) {
    MakeFile("parts/a");
    std::filesystem::create_directory(root / "parts/sub");
    std::vector<CString> found;
    GetFilesOfTypeInFolder(PartsFolder(true), L"", found);
    EXPECT_EQ(found, std::vector<CString>{Text("parts/a")});
}

// Callers may pass the folder or the extension as an element of the list that receives the result.
TEST_F(PartFilesTest, AFolderOrExtensionTakenFromTheOutputListGivesTheSameList) {
    MakeFile("parts/b.hpart");
    MakeFile("parts/a.hpart");
    MakeFile("parts/c.hepart");
    std::vector<CString> ofType;
    GetFilesOfTypeInFolder(PartsFolder(true), L".hpart", ofType);
    // Makes sure the reference list has entries, so the comparisons below cannot pass on two empty
    // lists.
    ASSERT_EQ(ofType.size(), 2u);
    std::vector<CString> folderInside{PartsFolder(true)};
    // The first argument is an element of the list being filled. The helper must be finished with
    // its text before it clears or overwrites that list.
    GetFilesOfTypeInFolder(folderInside[0], L".hpart", folderInside);
    EXPECT_EQ(folderInside, ofType);
    std::vector<CString> bothInside{PartsFolder(true), CString(L".hpart")};
    GetFilesOfTypeInFolder(bothInside[0], bothInside[1], bothInside);
    EXPECT_EQ(bothInside, ofType);

    std::vector<CString> allParts;
    GetAllPartFilesInFolder(PartsFolder(true), true, true, allParts);
    ASSERT_EQ(allParts.size(), 3u);
    std::vector<CString> partsInside{PartsFolder(true)};
    GetAllPartFilesInFolder(partsInside[0], true, true, partsInside);
    EXPECT_EQ(partsInside, allParts);
}

TEST_F(PartFilesTest, PartFilesBeforeOtherPartFiles) {
    MakeFile("parts/z.hpart");
    MakeFile("parts/a.hepart");
    MakeFile("parts/m.hpart");
    struct Case {
        bool partFiles;
        bool otherPartFiles;
        std::vector<CString> expected;
    };
    for (const Case& c : {
             // Each group is sorted by itself and the .hpart files come first, so a.hepart ends up
             // last although its name sorts before the others.
             Case{true, true, {Text("parts/m.hpart"), Text("parts/z.hpart"), Text("parts/a.hepart")}},
             Case{true, false, {Text("parts/m.hpart"), Text("parts/z.hpart")}},
             Case{false, true, {Text("parts/a.hepart")}},
             Case{false, false, {}},
         }) {
        std::vector<CString> found{CString(L"stale")};
        GetAllPartFilesInFolder(PartsFolder(true), c.partFiles, c.otherPartFiles, found);
        // The two flags are printed as digits, so a failure marked 10 belongs to the case with
        // part files only.
        EXPECT_EQ(found, c.expected) << c.partFiles << c.otherPartFiles;
    }
}

} // namespace

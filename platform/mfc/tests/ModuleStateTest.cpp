/*
 * Checks that the resource handle is kept per thread and that string loading follows it. The
 * fixture resets before and after each test because the state lives as long as its thread and
 * would otherwise carry a handle into the next test.
 */
#include "mfc/ModuleState.h"
#include "mfc/CString.h"
#include "mfc/MfcTestControl.h"
#include "win/StringTable.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using WinTest::FakeModule;

class ModuleStateTest : public ::testing::Test {
protected:
    void SetUp() override { MfcTest::Reset(); }
    void TearDown() override { MfcTest::Reset(); }
};

TEST_F(ModuleStateTest, ThreadsStartInTheHostProgram) {
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandleW(nullptr));
}

TEST_F(ModuleStateTest, TheResourceHandleBelongsToTheCallingThread) {
    AfxSetResourceHandle(FakeModule(1));
    EXPECT_EQ(AfxGetModuleState()->m_hCurrentResourceHandle, FakeModule(1));
    HINSTANCE seenByOtherThread = nullptr;
    // The new thread builds its own state on this first access; joining before the check makes its
    // write visible here.
    std::thread([&] { seenByOtherThread = AfxGetResourceHandle(); }).join();
    EXPECT_EQ(seenByOtherThread, GetModuleHandleW(nullptr));
    MfcTest::Reset();
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
}

TEST_F(ModuleStateTest, LoadStringLooksInTheCurrentResourceModule) {
    const win::StringTable first(FakeModule(2), LANG_ENGLISH_US, {{7, L"first"}});
    const win::StringTable second(FakeModule(3), LANG_ENGLISH_US, {{7, L"second"}});
    CString text(L"old");
    // The current handle is still the host program's, while entry 7 was set up for modules 2 and 3
    // only. The failed load also wipes "old".
    EXPECT_FALSE(text.LoadStringW(7));
    EXPECT_TRUE(text.IsEmpty());
    AfxSetResourceHandle(FakeModule(2));
    EXPECT_TRUE(text.LoadStringW(7));
    EXPECT_EQ(text, L"first");
    // A module given explicitly overrules the current handle, which is still module 2.
    EXPECT_TRUE(text.LoadStringW(FakeModule(3), 7));
    EXPECT_EQ(text, L"second");
}

} // namespace

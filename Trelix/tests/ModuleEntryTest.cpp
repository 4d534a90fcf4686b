/*
 * Calls the DLL entry function directly with made-up module handles and checks its return value,
 * the extension module records in MFC and the handle it keeps. MFC's state is reset around each
 * test, but the kept handle outlives a detach and so carries over to the next test. That is why
 * the tests attach under numbers of their own.
 */
#include "ResourceHandleSwitch.h"
#include "TrelixModule.h"

#include "mfc/MfcTestControl.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using WinTest::FakeModule;

using MfcTest::InitialisedExtensionModuleOf;

class ModuleEntryTest : public ::testing::Test {
protected:
    void SetUp() override { MfcTest::Reset(); }
    // The detach comes before the reset, so that it can still end the module's record in MFC.
    void TearDown() override {
        DllMain(TrelixModuleHandle(), DLL_PROCESS_DETACH, nullptr);
        MfcTest::Reset();
    }
};

// Runs first within this program: nothing has attached the copy of the entry function yet.
TEST_F(ModuleEntryTest, HandleIsNullBeforeAttach) {
    EXPECT_EQ(TrelixModuleHandle(), nullptr);
}

TEST_F(ModuleEntryTest, AttachKeepsTheHandleAndMakesItTheRecordsResourceModule) {
    ASSERT_EQ(DllMain(FakeModule(1), DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(TrelixModuleHandle(), FakeModule(1));
    const AFX_EXTENSION_MODULE* record = InitialisedExtensionModuleOf(FakeModule(1));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->hResource, FakeModule(1));
    // Attaching does not touch the caller's resource module.
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));
}

TEST_F(ModuleEntryTest, FailedExtensionInitRefusesTheLoadAndKeepsNoHandle) {
    // A successful attach first gives the kept handle a known value, which the failed one must
    // leave in place.
    ASSERT_EQ(DllMain(FakeModule(2), DLL_PROCESS_ATTACH, nullptr), 1);
    MfcTest::FailNextExtensionModuleInit();
    EXPECT_EQ(DllMain(FakeModule(3), DLL_PROCESS_ATTACH, nullptr), 0);
    // The kept handle is written only after a successful initialisation.
    EXPECT_EQ(TrelixModuleHandle(), FakeModule(2));
}

TEST_F(ModuleEntryTest, NullInstanceRefusesTheLoadWithTheHandleSetToNull) {
    // Makes the kept handle non-null, so that the null found below must come from the refused
    // call.
    ASSERT_EQ(DllMain(FakeModule(4), DLL_PROCESS_ATTACH, nullptr), 1);
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), 0);
    EXPECT_EQ(TrelixModuleHandle(), nullptr);
}

TEST_F(ModuleEntryTest, DetachTerminatesThisModuleOnlyAndKeepsTheHandle) {
    // Plays a second extension module in the same process, whose record has to survive the detach.
    AFX_EXTENSION_MODULE otherModule{};
    ASSERT_TRUE(AfxInitExtensionModule(otherModule, FakeModule(5)));
    ASSERT_EQ(DllMain(FakeModule(6), DLL_PROCESS_ATTACH, nullptr), 1);

    EXPECT_EQ(DllMain(FakeModule(6), DLL_PROCESS_DETACH, nullptr), 1);
    EXPECT_EQ(InitialisedExtensionModuleOf(FakeModule(6)), nullptr);
    EXPECT_NE(InitialisedExtensionModuleOf(FakeModule(5)), nullptr);
    const auto events = MfcTest::ExtensionModuleEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, MfcTest::ExtensionModuleEvent::Kind::Term);
    EXPECT_FALSE(events.back().all);
    EXPECT_EQ(TrelixModuleHandle(), FakeModule(6));
    // The record is a local variable, so it has to be ended before it goes out of scope.
    AfxTermExtensionModule(otherModule);
}

TEST_F(ModuleEntryTest, ThreadReasonsDoNothing) {
    // 7 is not one of the thread or process reasons and must be accepted like them.
    for (const DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DWORD{7}})
        EXPECT_EQ(DllMain(FakeModule(7), reason, nullptr), 1) << reason;
    EXPECT_TRUE(MfcTest::ExtensionModuleEvents().empty());
    // The handle may still be one kept from an earlier test, so the check is just that it is not
    // this one.
    EXPECT_NE(TrelixModuleHandle(), FakeModule(7));
}

TEST_F(ModuleEntryTest, SwitchToTheKeptHandleWhenItIsAlreadyCurrentChangesNothing) {
    ASSERT_EQ(DllMain(FakeModule(8), DLL_PROCESS_ATTACH, nullptr), 1);
    AfxSetResourceHandle(TrelixModuleHandle());
    {
        // The switch finds its target already current. The handle must be the same inside the
        // scope and after the destructor has run.
        ResourceHandleSwitch toTrelix(TrelixModuleHandle());
        EXPECT_EQ(AfxGetResourceHandle(), FakeModule(8));
    }
    EXPECT_EQ(AfxGetResourceHandle(), FakeModule(8));
}

} // namespace

/*
 * Checks records through their own fields, the live list and the event log. MfcTest::Reset clears
 * the log but not the live list, so each test terminates the local records it initialised before
 * they go out of scope.
 */
#include "mfc/ExtensionModule.h"
#include "mfc/MfcTestControl.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using WinTest::FakeModule;

// Looks for the record's address, not for equal contents.
bool IsInitialised(const AFX_EXTENSION_MODULE& record) {
    const auto live = MfcTest::InitialisedExtensionModules();
    return std::find(live.begin(), live.end(), &record) != live.end();
}

TEST(ExtensionModuleTest, InitialisationFillsTheRecordAndTerminationEndsOnlyThatModule) {
    MfcTest::Reset();
    AFX_EXTENSION_MODULE first{};
    AFX_EXTENSION_MODULE second{};
    ASSERT_TRUE(AfxInitExtensionModule(first, FakeModule(1)));
    ASSERT_TRUE(AfxInitExtensionModule(second, FakeModule(2)));
    EXPECT_TRUE(first.bInitialized);
    EXPECT_EQ(first.hModule, FakeModule(1));
    EXPECT_EQ(first.hResource, FakeModule(1));

    AfxTermExtensionModule(first);
    EXPECT_FALSE(first.bInitialized);
    EXPECT_FALSE(IsInitialised(first));
    EXPECT_TRUE(IsInitialised(second));

    const auto events = MfcTest::ExtensionModuleEvents();
    // Two initialisations and one termination since the reset; the termination is therefore at
    // index 2.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].kind, MfcTest::ExtensionModuleEvent::Kind::Term);
    EXPECT_EQ(events[2].record, &first);
    EXPECT_EQ(events[2].module, FakeModule(1));
    EXPECT_FALSE(events[2].all);

    // Ends every registered record, which also takes `second` off the list before it is destroyed.
    AfxTermExtensionModule(second, TRUE);
    EXPECT_FALSE(IsInitialised(second));
}

TEST(ExtensionModuleTest, AScriptedFailureLeavesTheRecordUntouched) {
    MfcTest::Reset();
    MfcTest::FailNextExtensionModuleInit();
    AFX_EXTENSION_MODULE record{};
    EXPECT_FALSE(AfxInitExtensionModule(record, FakeModule(3)));
    EXPECT_FALSE(record.bInitialized);
    EXPECT_EQ(record.hModule, nullptr);
    EXPECT_FALSE(IsInitialised(record));
    // The scripted failure is used up by the first attempt, so the same record and module now
    // succeed.
    EXPECT_TRUE(AfxInitExtensionModule(record, FakeModule(3)));
    AfxTermExtensionModule(record);
}

} // namespace

/*
 * Checks a scope guard that points the MFC resource handle at another module and puts the former
 * handle back when the scope ends, also when an exception ends it. A null module or one that is
 * already current makes the guard do nothing at both ends. Resetting the MFC state around each
 * test keeps a changed handle from reaching the next one.
 */
#include "ResourceHandleSwitch.h"

#include "mfc/CString.h"
#include "mfc/MfcTestControl.h"
#include "win/StringTable.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using WinTest::FakeModule;

class ResourceHandleSwitchTest : public ::testing::Test {
protected:
    void SetUp() override { MfcTest::Reset(); }
    void TearDown() override { MfcTest::Reset(); }
};

TEST_F(ResourceHandleSwitchTest, SwitchesForTheScopeAndRestores) {
    // String 5 exists only under this module, so loading it proves that the lookup follows the
    // switched handle.
    const win::StringTable strings(FakeModule(1), LANG_ENGLISH_US, {{5, L"module string"}});
    const HINSTANCE host = AfxGetResourceHandle();
    {
        ResourceHandleSwitch toModule(FakeModule(1));
        EXPECT_EQ(AfxGetResourceHandle(), FakeModule(1));
        CString text;
        EXPECT_TRUE(text.LoadStringW(5));
        EXPECT_EQ(text, L"module string");
    }
    EXPECT_EQ(AfxGetResourceHandle(), host);
}

TEST_F(ResourceHandleSwitchTest, ModuleAlreadyCurrentStaysCurrent) {
    AfxSetResourceHandle(FakeModule(2));
    {
        ResourceHandleSwitch toModule(FakeModule(2));
        // The work moves the handle; nothing was remembered, so nothing is put back.
        AfxSetResourceHandle(FakeModule(3));
    }
    EXPECT_EQ(AfxGetResourceHandle(), FakeModule(3));
}

TEST_F(ResourceHandleSwitchTest, NullModuleSwitchesNothing) {
    AfxSetResourceHandle(FakeModule(4));
    {
        ResourceHandleSwitch none(nullptr);
        EXPECT_EQ(AfxGetResourceHandle(), FakeModule(4));
    }
    EXPECT_EQ(AfxGetResourceHandle(), FakeModule(4));
}

TEST_F(ResourceHandleSwitchTest, AThrowingLoadStillRestoresThePreviousHandle) {
    const HINSTANCE host = AfxGetResourceHandle();
    EXPECT_THROW(
        {
            ResourceHandleSwitch toModule(FakeModule(5));
            throw std::runtime_error("load failed");
        },
        std::runtime_error);
    EXPECT_EQ(AfxGetResourceHandle(), host);
}

TEST_F(ResourceHandleSwitchTest, RestoresANullPreviousHandle) {
    // Null is a valid former handle here, so the guard can't use it to mean that nothing was
    // remembered.
    AfxSetResourceHandle(nullptr);
    {
        ResourceHandleSwitch toModule(FakeModule(6));
        EXPECT_EQ(AfxGetResourceHandle(), FakeModule(6));
    }
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
}

TEST_F(ResourceHandleSwitchTest, OnlyTheCallingThreadSwitches) {
    ResourceHandleSwitch toModule(FakeModule(7));
    HINSTANCE other = nullptr;
    // The join ensures that the value is written before it is read. A new thread starts with the
    // program's own module, untouched by this thread's switch.
    std::thread([&] { other = AfxGetResourceHandle(); }).join();
    EXPECT_EQ(other, GetModuleHandleW(nullptr));
}

} // namespace

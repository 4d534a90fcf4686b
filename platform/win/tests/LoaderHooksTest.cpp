/*
 * Loads and unloads probe modules and compares the debug output they leave with the expected order
 * of start-up and shutdown events.
 */
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using Events = std::vector<std::wstring>;

Events LoadAndUnload(const char* path) {
    WinTest::Reset();
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    if (module)
        dlclose(module);
    // Read after dlclose, because the detach event is written only during the unload.
    return WinTest::DebugOutput();
}

TEST(LoaderHooksTest, EntryRunsAfterTheStaticInitialisersWithTheModulesOwnHandle) {
    EXPECT_EQ(LoadAndUnload(LOADER_PROBE), (Events{L"static initialiser", L"attach own", L"detach own"}));
}

TEST(LoaderHooksTest, RefusedAttachIsNotDetached) {
    EXPECT_EQ(LoadAndUnload(REFUSING_LOADER_PROBE), (Events{L"static initialiser", L"attach own"}));
}

} // namespace

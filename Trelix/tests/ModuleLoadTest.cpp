// Trelix was attached by its load-time hook before the tests started.
#include "HostHooks.h"
#include "TrelixResources.h"

#include "mfc/CString.h"
#include "mfc/MfcTestControl.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

HMODULE TrelixModule() {
    return ModuleOfAddress(reinterpret_cast<const void*>(&m_version));
}

TEST(ModuleLoadTest, TheLoadAttachedTrelixAsAnExtensionModuleOfItsOwnHandle) {
    const HMODULE trelix = TrelixModule();
    ASSERT_NE(trelix, nullptr);
    ASSERT_NE(trelix, GetModuleHandleW(nullptr));
    const AFX_EXTENSION_MODULE* record = MfcTest::InitialisedExtensionModuleOf(trelix);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->bInitialized);
    EXPECT_EQ(record->hResource, trelix);
}

TEST(ModuleLoadTest, TheStringTableIsTrelixs) {
    CString text;
    ASSERT_TRUE(text.LoadStringW(TrelixModule(), IDS_UNEXPECTED_ERROR));
    EXPECT_EQ(
        text,
        L"An unexpected error has occurred. If this persists, please contact your reseller for support.");
    ASSERT_TRUE(text.LoadStringW(TrelixModule(), IDS_ERROR_MESSAGE_CAPTION));
    EXPECT_EQ(text, L"Error Message");
    // MFC does not find the strings by itself: the host program's module is current.
    EXPECT_FALSE(text.LoadStringW(IDS_ERROR_MESSAGE_CAPTION));
}

// The host binds m_version by its plain name and Trelix::m_notify by its decorated one; the start-up
// pieces stay inside the library.
TEST(ModuleLoadTest, TheHooksAreExportedAndTheStartUpIsNot) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&m_version), &info), 0);
    void* trelix = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(trelix, nullptr);
    EXPECT_NE(dlsym(trelix, "m_version"), nullptr);
    EXPECT_NE(dlsym(trelix, "_ZN6Trelix8m_notifyEi"), nullptr);
    for (const char* inside : {"DllMain", "_Z18TrelixModuleHandlev"})
        EXPECT_EQ(dlsym(trelix, inside), nullptr) << inside;
    dlclose(trelix);
}

} // namespace

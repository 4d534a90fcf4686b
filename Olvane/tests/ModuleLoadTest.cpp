// Olvane as the loader leaves it: attached as an extension module of its own handle, its strings under that
// handle, its ten entries exported and its three chain helpers bound to Trelix.
#include "ElfSymbols.h"
#include "OlvaneLibrary.h"

#include "mfc/CString.h"
#include "mfc/MfcTestControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

using olvane_test::OlvaneModule;
using olvane_test::OlvaneSymbol;

// Compared as a whole with Olvane's strong exports, so an entry added to or dropped from the
// library must be changed here too.
const std::set<std::string> kEntries = {
    "m_main",       "m_version",      "OpMgrPrmHook",   "BKOpMgrPrmHook", "WAOpMgrPrmHook",
    "RegenNciHook", "BKRegenNciHook", "WARegenNciHook", "OpMgrGeomHook",  "OpMgrGeomOutlHook"};

// Mangled names, which encode the parameter types: the trailing "ls" of the last two is (long,
// short). Changing a helper's parameters changes its string here, whereas a changed return type
// would not show.
const std::set<std::string> kTrelixImports = {
    "_Z16AttachChainsToOpP5CHAINlRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEs",
    "_Z18RemoveChainsFromOpls",
    "_Z20RetrieveChainsFromOpls",
};

// The path of the module that contains the address, or an empty string for null or an address in
// no module; IsOf then fails for any library name.
std::string FileOf(const void* address) {
    Dl_info info{};
    return address && dladdr(address, &info) != 0 ? info.dli_fname : "";
}

// An ends-with test, since the loader reports a path. The length is compared first because the
// unsigned subtraction would wrap for a shorter path. For "/x/libOlvane.so" and "libOlvane.so", 15
// - 12 starts the comparison at index 3.
bool IsOf(const std::string& file, const std::string& library) {
    return file.size() >= library.size() &&
           file.compare(file.size() - library.size(), library.size(), library) == 0;
}

TEST(OlvaneModuleLoad, TheLoadAttachedOlvaneAsAnExtensionModuleOfItsOwnHandle) {
    const HMODULE olvane = OlvaneModule();
    ASSERT_NE(olvane, nullptr) << dlerror();
    // A null name asks for the program's own module, so Olvane must be distinct from both the
    // program and Trelix.
    EXPECT_NE(olvane, GetModuleHandleW(nullptr));
    EXPECT_NE(olvane, GetModuleHandleW(L"Trelix"));
    const AFX_EXTENSION_MODULE* record = MfcTest::InitialisedExtensionModuleOf(olvane);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->bInitialized);
    EXPECT_EQ(record->hResource, olvane);
}

TEST(OlvaneModuleLoad, TheStringTableIsOlvanes) {
    const std::pair<UINT, const wchar_t*> strings[] = {
        {1, L"Olvane Tooltip"},
        {2,
         L"By clicking \"yes\" your operation will be redirected to an updated version of the software. The "
         L"operation will attempt to automatically convert all parameters. Click \"No\" if you do not want "
         L"to "
         L"convert this operation."},
        {3, L"Conversion Prompt"},
        {4, L"Could not convert old operation to new one"},
    };
    // Each string is loaded twice: with Olvane's handle it must be found, and without a handle it
    // must not.
    for (const auto& [id, text] : strings) {
        CString loaded;
        ASSERT_TRUE(loaded.LoadStringW(OlvaneModule(), id)) << id;
        EXPECT_EQ(loaded, text);
        // MFC does not find them by itself: the host program's module is current.
        EXPECT_FALSE(loaded.LoadStringW(id)) << id;
    }
}

TEST(OlvaneModuleLoad, TheEntriesAreOlvanesOwnThoughTrelixExportsAnMVersionToo) {
    for (const std::string& entry : kEntries)
        EXPECT_TRUE(IsOf(FileOf(OlvaneSymbol(entry.c_str())), "libOlvane.so")) << entry;
    // The extra reference can be dropped before the address is used: Olvane needs Trelix and stays
    // open, so Trelix stays mapped.
    void* trelix = dlopen(TRELIX_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(trelix, nullptr);
    const void* trelixVersion = dlsym(trelix, "m_version");
    dlclose(trelix);
    EXPECT_TRUE(IsOf(FileOf(trelixVersion), "libTrelix.so"));
    EXPECT_NE(trelixVersion, OlvaneSymbol("m_version"));
    // Olvane's start-up stays inside.
    for (const char* inside :
         {"DllMain", "_Z18OlvaneModuleHandlev", "_Z15ConvertLegacyOpv", "_Z15PromptConvertOpv"})
        EXPECT_EQ(OlvaneSymbol(inside), nullptr) << inside;
}

TEST(OlvaneModuleLoad, OlvaneExportsItsTenEntriesAndImportsTheThreeChainHelpersFromTrelix) {
    const auto olvane = olvane_test::ReadDynamicSection(OLVANE_LIBRARY_FILE);
    std::set<std::string> ownExports;
    std::set<std::string> imports;
    for (const auto& symbol : olvane.symbols) {
        // Weak and unique definitions are the inline and template code and data that every module may
        // carry (cereal's shared registration tables among them).
        if (symbol.exported && !symbol.vague)
            ownExports.insert(symbol.name);
        if (!symbol.defined)
            imports.insert(symbol.name);
    }
    EXPECT_EQ(ownExports, kEntries);
    for (const std::string& helper : kTrelixImports) {
        // The import shows that Olvane has no definition of its own; dlsym on its handle then goes
        // on to its dependencies, and the address found must lie in Trelix.
        EXPECT_EQ(imports.count(helper), 1u) << helper;
        EXPECT_TRUE(IsOf(FileOf(OlvaneSymbol(helper.c_str())), "libTrelix.so")) << helper;
    }
    EXPECT_NE(std::find(olvane.needed.begin(), olvane.needed.end(), "libTrelix.so"), olvane.needed.end());

    // Read from the file as well, to show that Trelix itself defines and exports the helpers.
    const auto trelix = olvane_test::ReadDynamicSection(TRELIX_LIBRARY_FILE);
    for (const std::string& helper : kTrelixImports) {
        EXPECT_TRUE(std::any_of(trelix.symbols.begin(), trelix.symbols.end(), [&](const auto& s) {
            return s.name == helper && s.exported;
        })) << helper;
    }
}

} // namespace

/*
 * Registers string tables under fake module handles and reads them back with LoadStringW. Each
 * table lives as long as its local object, so a test's strings vanish when its scope ends. The UI
 * language is shared state, which the fixture resets before each test.
 */
#include "win/StringTable.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Any distinct address serves as a module handle of a registered table.
using WinTest::FakeModule;

// The buffer starts full of '#', so a terminator that was not written shows up in the check. With
// a size of 4 and the text "abcdef", the length is 3 and index 3 must hold the null.
std::wstring Load(HMODULE module, UINT id, int bufferSize = 256) {
    std::wstring buffer(static_cast<std::size_t>(bufferSize), L'#');
    const int length = LoadStringW(module, id, buffer.data(), bufferSize);
    EXPECT_EQ(buffer[static_cast<std::size_t>(length)], L'\0');
    return buffer.substr(0, static_cast<std::size_t>(length));
}

class StringTableTest : public ::testing::Test {
protected:
    void SetUp() override { WinTest::Reset(); }
};

TEST_F(StringTableTest, LoadsEntriesOfTheModuleAndLanguage) {
    const win::StringTable english(FakeModule(1), LANG_ENGLISH_US, {{13, L"thirteen"}, {14, L"fourteen"}});
    const win::StringTable other(FakeModule(2), LANG_ENGLISH_US, {{13, L"other"}});
    EXPECT_EQ(Load(FakeModule(1), 13), L"thirteen");
    EXPECT_EQ(Load(FakeModule(1), 14), L"fourteen");
    EXPECT_EQ(Load(FakeModule(2), 13), L"other");
    EXPECT_EQ(Load(FakeModule(1), 15), L"");
    EXPECT_EQ(Load(nullptr, 13), L"");
}

TEST_F(StringTableTest, LooksInTheUiLanguageOnly) {
    const win::StringTable german(FakeModule(3), 1031, {{1, L"eins"}});
    EXPECT_EQ(Load(FakeModule(3), 1), L"");
    // The table itself is unchanged; only the language looked up now matches its 1031.
    WinTest::SetUiLanguage(1031);
    EXPECT_EQ(Load(FakeModule(3), 1), L"eins");
}

TEST_F(StringTableTest, CutsToTheBufferAndTerminates) {
    const win::StringTable table(FakeModule(4), LANG_ENGLISH_US, {{1, L"abcdef"}});
    EXPECT_EQ(Load(FakeModule(4), 1, 4), L"abc");
    // A buffer of one character has room for the terminator alone.
    EXPECT_EQ(Load(FakeModule(4), 1, 1), L"");
    // Called directly, since Load cannot pass a null buffer.
    EXPECT_EQ(LoadStringW(FakeModule(4), 1, nullptr, 10), 0);
}

TEST_F(StringTableTest, TableIsGoneWithItsModule) {
    {
        const win::StringTable table(FakeModule(5), LANG_ENGLISH_US, {{1, L"loaded"}});
        EXPECT_EQ(Load(FakeModule(5), 1), L"loaded");
    }
    EXPECT_EQ(Load(FakeModule(5), 1), L"");
}

} // namespace

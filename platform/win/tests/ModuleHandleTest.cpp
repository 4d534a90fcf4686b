#include "win/Windows.h"

#include <gtest/gtest.h>

namespace {

int objectOfThisProgram = 0;

TEST(ModuleHandleTest, TheProgramsHandleIsTheModuleOfItsObjects) {
    const HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ModuleOfAddress(&objectOfThisProgram), program);
}

TEST(ModuleHandleTest, LibrariesHaveHandlesOfTheirOwn) {
    const HMODULE library = ModuleOfAddress(reinterpret_cast<const void*>(&OutputDebugStringW));
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library, GetModuleHandleW(nullptr));
    // The bare name and the full file name must lead to the same library.
    EXPECT_EQ(GetModuleHandleW(L"win"), library);
    EXPECT_EQ(GetModuleHandleW(L"libwin.so"), library);
    EXPECT_EQ(GetModuleHandleW(L"no-such-module"), nullptr);
    EXPECT_EQ(GetModuleHandleW(L""), nullptr);
    EXPECT_EQ(ModuleOfAddress(nullptr), nullptr);
}

} // namespace

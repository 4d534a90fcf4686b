// Olvane opened as the host opens it, once for the test program, and its entries looked up by name.
#pragma once

#include "win/Windows.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace olvane_test {

// The handle of the opened library (it stays open for the rest of the program).
inline void* OlvaneHandle() {
    static void* handle = dlopen(OLVANE_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

inline void* OlvaneSymbol(const char* name) {
    void* handle = OlvaneHandle();
    return handle ? dlsym(handle, name) : nullptr;
}

using Entry = int (*)();
using VersionEntry = int (*)(int);

// An entry taken by name; fails the test when it is missing.
inline Entry EntryNamed(const std::string& name) {
    auto entry = reinterpret_cast<Entry>(OlvaneSymbol(name.c_str()));
    EXPECT_NE(entry, nullptr) << name << ": " << (OlvaneHandle() ? "not exported" : dlerror());
    return entry;
}

inline HMODULE OlvaneModule() {
    return ModuleOfAddress(OlvaneSymbol("m_main"));
}

} // namespace olvane_test

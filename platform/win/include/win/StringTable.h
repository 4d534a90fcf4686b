// Stand-in for a module's compiled string-table resource: a module declares its strings in one object,
// which registers them under the module's handle while the module is loaded.
#pragma once

#include "win/Windows.h"

#include <initializer_list>

namespace win {

struct StringTableEntry {
    UINT id;
    LPCWSTR text;
};

class WIN_API StringTable {
public:
    // The texts are copied; the table stays registered until this object is destroyed.
    StringTable(HMODULE module, LANGID language, std::initializer_list<StringTableEntry> entries);
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

private:
    HMODULE m_module;
    LANGID m_language;
};

} // namespace win

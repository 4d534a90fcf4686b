// Registered string tables, by module and language. Loading looks in the UI language only, as a module
// built with one language of resources answers in that language alone.
#include "win/StringTable.h"

#include "WinState.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

using TableKey = std::pair<HMODULE, LANGID>;

struct Registry {
    std::mutex mutex;
    std::map<TableKey, std::map<UINT, std::wstring>> tables;
};

Registry& TheRegistry() {
    // Never destroyed: modules call in while the process unloads them.
    static auto* registry = new Registry;
    return *registry;
}

} // namespace

namespace win {

StringTable::StringTable(HMODULE module, LANGID language, std::initializer_list<StringTableEntry> entries)
    : m_module(module), m_language(language) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto& table = registry.tables[{module, language}];
    for (const auto& entry : entries)
        table[entry.id] = entry.text ? entry.text : L"";
}

StringTable::~StringTable() {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.tables.erase({m_module, m_language});
}

} // namespace win

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0)
        return 0;
    buffer[0] = L'\0';
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto table = registry.tables.find({module, win::detail::UiLanguage()});
    if (table == registry.tables.end())
        return 0;
    const auto entry = table->second.find(id);
    if (entry == table->second.end())
        return 0;
    const auto count = std::min<std::size_t>(entry->second.size(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(entry->second.begin(), count, buffer);
    buffer[count] = L'\0';
    return static_cast<int>(count);
}

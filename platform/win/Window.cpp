// Windows exist only as handles with a text; a handle stays invalid after its window is destroyed.
#include "win/Window.h"
#include "win/WinTestControl.h"

#include "WinState.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct WindowData {
    std::wstring text;
};

// The mutex guards the map and the text of each window in it. It is not recursive, so no function
// may call another locking one while holding it.
struct WindowTable {
    std::mutex mutex;
    std::map<HWND, std::unique_ptr<WindowData>> windows;
};

WindowTable& TheTable() {
    // Never destroyed: modules call in while the process unloads them.
    static auto* table = new WindowTable;
    return *table;
}

// The caller must hold the table's mutex, and may use the result only that long. The handle is
// compared as a key and not dereferenced, so a null or destroyed one yields null.
WindowData* Find(WindowTable& table, HWND window) {
    const auto it = table.windows.find(window);
    return it == table.windows.end() ? nullptr : it->second.get();
}

} // namespace

BOOL IsWindow(HWND window) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    return Find(table, window) ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto* data = Find(table, window);
    if (!data)
        return FALSE;
    data->text = text ? text : L"";
    return TRUE;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0)
        return 0;
    // Terminated before the lookup, so that an unknown handle leaves an empty text in the buffer.
    buffer[0] = L'\0';
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    const auto* data = Find(table, window);
    if (!data)
        return 0;
    // One place is kept for the terminator: "abcdef" with a buffer of 4 gives min(6, 3) = 3, so
    // "abc" and a null at index 3.
    const auto count = std::min<std::size_t>(data->text.size(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(data->text.begin(), count, buffer);
    buffer[count] = L'\0';
    return static_cast<int>(count);
}

int GetWindowTextLengthW(HWND window) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    const auto* data = Find(table, window);
    return data ? static_cast<int>(data->text.size()) : 0;
}

BOOL DestroyWindow(HWND window) {
    // The rectangle goes first, while the handle is still taken; afterwards a new window could
    // already own the same address. Doing it before the lock also keeps the two mutexes from being
    // held together.
    win::detail::ForgetWindowPlacement(window);
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    return table.windows.erase(window) ? TRUE : FALSE;
}

HWND WinTest::CreateTestWindow(const std::wstring& text) {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto data = std::make_unique<WindowData>(WindowData{text});
    // The data's address is unique while the window lives, so it serves as the handle.
    const auto handle = reinterpret_cast<HWND>(data.get());
    // Moving the pointer does not move the data, so the handle computed above stays the key's true
    // address.
    table.windows.emplace(handle, std::move(data));
    return handle;
}

void win::detail::ResetWindows() {
    auto& table = TheTable();
    std::lock_guard lock(table.mutex);
    table.windows.clear();
}

// Debug output is kept, one entry per call, for the tests to read.
#include "win/WinTestControl.h"
#include "win/Windows.h"

#include "WinState.h"

#include <mutex>

namespace {

struct DebugLog {
    std::mutex mutex;
    std::vector<std::wstring> lines;
};

DebugLog& TheLog() {
    // Never destroyed: modules call in while the process unloads them.
    static auto* log = new DebugLog;
    return *log;
}

} // namespace

void OutputDebugStringW(LPCWSTR text) {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    log.lines.emplace_back(text ? text : L"");
}

std::vector<std::wstring> WinTest::DebugOutput() {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    return log.lines;
}

void win::detail::ResetDebugOutput() {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    log.lines.clear();
}

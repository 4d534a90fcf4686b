// Message boxes are answered from the test script; every box shown is kept for the tests to read.
#include "win/MessageBox.h"
#include "win/WinTestControl.h"

#include "WinState.h"

#include <deque>
#include <mutex>

namespace {

struct MessageBoxLog {
    std::mutex mutex;
    std::deque<int> answers;
    std::vector<WinTest::ShownMessageBox> shown;
};

MessageBoxLog& TheLog() {
    // Never destroyed: modules call in while the process unloads them.
    static auto* log = new MessageBoxLog;
    return *log;
}

int FirstButton(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    int answer = FirstButton(type);
    if (!log.answers.empty()) {
        answer = log.answers.front();
        log.answers.pop_front();
    }
    log.shown.push_back({owner, text ? text : L"", caption ? caption : L"", type, answer});
    return answer;
}

namespace WinTest {

void ScriptMessageBoxAnswers(std::vector<int> answers) {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    log.answers.assign(answers.begin(), answers.end());
}

std::vector<ShownMessageBox> ShownMessageBoxes() {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    return log.shown;
}

std::size_t PendingMessageBoxAnswers() {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    return log.answers.size();
}

} // namespace WinTest

void win::detail::ResetMessageBoxes() {
    auto& log = TheLog();
    std::lock_guard lock(log.mutex);
    log.answers.clear();
    log.shown.clear();
}

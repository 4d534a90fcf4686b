/*
 * Owns the one thread object of the process through a static pointer, which AfxGetThread lends
 * out.
 */
#include "mfc/WinThread.h"
#include "mfc/MfcTestControl.h"

#include "MfcState.h"

#include <memory>

namespace {

std::unique_ptr<CWinThread>& ThreadObject() {
    static auto thread = std::make_unique<CWinThread>();
    return thread;
}

} // namespace

CWinThread* AfxGetThread() {
    return ThreadObject().get();
}

void MfcTest::SetThreadObjectPresent(bool present) {
    auto& thread = ThreadObject();
    if (!present)
        thread.reset();
    else if (!thread)
        thread = std::make_unique<CWinThread>();
}

// Destroys the previous object, so pointers taken earlier from AfxGetThread must not be used
// afterwards.
void mfc::detail::ResetThreadObject() {
    ThreadObject() = std::make_unique<CWinThread>();
}

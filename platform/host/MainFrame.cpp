// The host's main window: present by default, with a window handle of its own.
#include "host/HostApp.h"

#include "HostState.h"

#include "mfc/CWnd.h"
#include "win/WinTestControl.h"
#include "win/Window.h"

#include <memory>

namespace {

std::unique_ptr<CWnd>& MainFrame() {
    static std::unique_ptr<CWnd> frame;
    return frame;
}

} // namespace

CWnd* get_MainFrame() {
    return MainFrame().get();
}

void HostTest::SetMainFramePresent(bool present) {
    auto& frame = MainFrame();
    if (frame) {
        DestroyWindow(frame->Detach());
        frame.reset();
    }
    if (present) {
        frame = std::make_unique<CWnd>();
        frame->Attach(WinTest::CreateTestWindow(L"Host"));
    }
}

void host::detail::ResetMainFrame() {
    HostTest::SetMainFramePresent(true);
}

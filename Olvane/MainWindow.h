// The window that owns Olvane's message boxes: the host's main window, or none while the host has none.
#pragma once

#include "host/HostApp.h"
#include "mfc/CWnd.h"
#include "win/Windows.h"

inline HWND MainWindow() {
    const CWnd* frame = get_MainFrame();
    return frame ? frame->GetSafeHwnd() : nullptr;
}

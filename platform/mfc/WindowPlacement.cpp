/*
 * Passes rectangle and position calls on to the Win32 functions with the object's handle, and
 * defines the objects that wrap the special insert-after handles.
 */
#include "mfc/CWnd.h"

const CWnd CWnd::wndTop{HWND_TOP};
const CWnd CWnd::wndBottom{HWND_BOTTOM};
const CWnd CWnd::wndTopMost{HWND_TOPMOST};
const CWnd CWnd::wndNoTopMost{HWND_NOTOPMOST};

void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}

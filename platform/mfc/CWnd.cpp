/*
 * Holds one window handle, taken by Attach only when none is held and given up by Detach, and
 * passes text to and from that window.
 */
#include "mfc/CWnd.h"

#include "win/Window.h"

#include <vector>

BOOL CWnd::Attach(HWND window) {
    if (!window || m_hWnd)
        return FALSE;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach() {
    const HWND window = m_hWnd;
    m_hWnd = nullptr;
    return window;
}

void CWnd::SetWindowTextW(LPCWSTR text) {
    ::SetWindowTextW(m_hWnd, text);
}

void CWnd::GetWindowTextW(CString& text) const {
    // One extra character leaves room for the terminating null.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(::GetWindowTextLengthW(m_hWnd)) + 1);
    const int length = ::GetWindowTextW(m_hWnd, buffer.data(), static_cast<int>(buffer.size()));
    text = CString(buffer.data(), length);
}

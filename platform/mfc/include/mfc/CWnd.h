// MFC stand-in: a window object around a window handle.
#pragma once

#include "mfc/CString.h"
#include "mfc/MfcApi.h"
#include "win/WindowPlacement.h"
#include "win/Windows.h"

class MFC_API CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL Attach(HWND window);
    HWND Detach();

    void SetWindowTextW(LPCWSTR text);
    void GetWindowTextW(CString& text) const;

    // The window's screen rectangle; a window object without a window leaves `rect` untouched.
    void GetWindowRect(LPRECT rect) const;
    // `insertAfter` is one of the insert-after objects below or another window object; null stands for
    // the top, as a null handle does.
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);

    // Insert-after objects for SetWindowPos: their handles are HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and
    // HWND_NOTOPMOST.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    HWND m_hWnd = nullptr;

private:
    explicit CWnd(HWND placeInZOrder) : m_hWnd(placeInZOrder) {}
};

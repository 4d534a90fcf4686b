// MFC stand-in: a window object around a window handle.
#pragma once

#include "mfc/CString.h"
#include "mfc/MfcApi.h"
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

    HWND m_hWnd = nullptr;
};

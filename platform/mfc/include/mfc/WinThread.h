// MFC stand-in: the thread object of the host's user-interface thread, with the application's main
// window. One object serves the process, as the system's code runs on that thread only; the test control
// removes it to stand for a thread without one.
#pragma once

#include "mfc/MfcApi.h"

class CWnd;

class MFC_API CWinThread {
public:
    CWinThread() = default;
    virtual ~CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    CWnd* m_pMainWnd = nullptr; // not owned
};

// The current thread object, or null while the test control has removed it.
MFC_API CWinThread* AfxGetThread();

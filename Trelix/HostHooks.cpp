/*
 * Passes the host's version to AnsweredHostVersion and traces one event to the debug output,
 * keeping no state.
 */
#include "HostHooks.h"
#include "HostVersion.h"

#include "host/HostApp.h"
#include "win/Windows.h"

extern "C" int m_version(int hostVersion) {
    return AnsweredHostVersion(hostVersion);
}

int Trelix::m_notify(int event) {
    if (event == HOSTEVENT_DB_INIT)
        OutputDebugStringW(L"Trelix::m_notify called with HOSTEVENT_DB_INIT\n");
    return 0;
}

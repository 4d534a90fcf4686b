#include "HostHooks.h"

#include "host/HostApp.h"
#include "win/Windows.h"

namespace {

constexpr int kOldestHostVersion = 2300;
constexpr unsigned kHostVersionSpan = 100; // versions kOldestHostVersion .. kOldestHostVersion + 99

} // namespace

extern "C" int m_version(int hostVersion) {
    // One unsigned comparison: versions below the range wrap round to large values.
    const unsigned offset = static_cast<unsigned>(hostVersion) - static_cast<unsigned>(kOldestHostVersion);
    return offset < kHostVersionSpan ? hostVersion : kOldestHostVersion;
}

int Trelix::m_notify(int event) {
    if (event == HOSTEVENT_DB_INIT)
        OutputDebugStringW(L"Trelix::m_notify called with HOSTEVENT_DB_INIT\n");
    return 0;
}

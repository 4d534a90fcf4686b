// A module that reports its start-up and shutdown through the debug output: its static initialiser, then
// each call of its entry function, telling whether the handle is its own. Built twice, once refusing the
// attach (PROBE_REFUSES_ATTACH).
#include "win/Windows.h"

#include <string>

namespace {

struct StaticInitialiser {
    StaticInitialiser() { OutputDebugStringW(L"static initialiser"); }
};

const StaticInitialiser initialiser;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    const bool own = instance != nullptr && instance == ModuleOfAddress(&initialiser);
    std::wstring event = reason == DLL_PROCESS_ATTACH   ? L"attach"
                         : reason == DLL_PROCESS_DETACH ? L"detach"
                                                        : L"other";
    OutputDebugStringW((event + (own ? L" own" : L" foreign")).c_str());
    return PROBE_REFUSES_ATTACH ? 0 : 1;
}

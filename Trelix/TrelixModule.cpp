// The library creates no application object and is not entered in MFC's chain of resource modules:
// code that loads its resources switches the resource handle to TrelixModuleHandle() itself.
#include "TrelixModule.h"

#include "ExtensionModuleEntry.h"

namespace {

ExtensionModuleEntry trelixModule;

} // namespace

HINSTANCE TrelixModuleHandle() {
    return trelixModule.Handle();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return trelixModule.Enter(instance, reason);
}

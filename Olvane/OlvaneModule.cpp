// The library creates no application object and is not entered in MFC's chain of resource modules:
// code that loads its resources switches the resource handle to OlvaneModuleHandle() itself.
#include "OlvaneModule.h"

#include "ExtensionModuleEntry.h"

namespace {

ExtensionModuleEntry olvaneModule;

} // namespace

HINSTANCE OlvaneModuleHandle() {
    return olvaneModule.Handle();
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    return olvaneModule.Enter(instance, reason);
}

// The library creates no application object and is not entered in MFC's chain of resource modules:
// code that loads its resources switches the resource handle to TrelixModuleHandle() itself.
#include "TrelixModule.h"

#include "mfc/ExtensionModule.h"

namespace {

AFX_EXTENSION_MODULE trelixExtension{};
HINSTANCE trelixInstance = nullptr;

} // namespace

HINSTANCE TrelixModuleHandle() {
    return trelixInstance;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (!AfxInitExtensionModule(trelixExtension, instance))
            return 0;
        trelixInstance = instance;
        if (!instance)
            return 0;
        trelixExtension.hResource = instance;
        return 1;
    case DLL_PROCESS_DETACH:
        AfxTermExtensionModule(trelixExtension, FALSE);
        return 1;
    default:
        return 1;
    }
}

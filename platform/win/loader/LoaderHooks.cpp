// The loader's part of a module's start-up and shutdown, on a platform without DllMain: the module's
// load-time hook calls its entry function with the module's own handle, and its unload-time hook detaches
// it again. Each module links its own copy of these hooks (win_add_loader_hooks), after all its other
// objects, so that the load-time hook runs after every static initialiser of the module. A refused attach
// is not followed by a detach, as with the Windows loader.
#include "win/Windows.h"

// The module's own entry function (hidden in the module, so each copy of the hooks calls its own).
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace {

bool attached = false;

HINSTANCE OwnModule() {
    return ModuleOfAddress(&attached);
}

__attribute__((constructor)) void AttachOnLoad() {
    attached = DllMain(OwnModule(), DLL_PROCESS_ATTACH, nullptr) != 0;
}

__attribute__((destructor)) void DetachOnUnload() {
    if (attached)
        DllMain(OwnModule(), DLL_PROCESS_DETACH, nullptr);
}

} // namespace

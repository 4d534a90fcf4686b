// The loader's part of start-up and shutdown on a platform without DllMain: the library's load-time hook
// calls the entry function with the library's own handle, and the unload-time hook detaches it again.
// This object is linked after every other object of the library, so that its hook runs after all their
// static initialisers. A refused attach is not followed by a detach, as with the Windows loader.
#include "TrelixModule.h"

namespace {

bool attached = false;

HINSTANCE OwnModule()
{
    return ModuleOfAddress(&attached);
}

__attribute__((constructor)) void AttachOnLoad()
{
    attached = DllMain(OwnModule(), DLL_PROCESS_ATTACH, nullptr) != 0;
}

__attribute__((destructor)) void DetachOnUnload()
{
    if (attached)
        DllMain(OwnModule(), DLL_PROCESS_DETACH, nullptr);
}

} // namespace

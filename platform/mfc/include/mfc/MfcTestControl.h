// Test control of the MFC stand-in. Not part of MFC's interface; only tests call it.
#pragma once

#include "mfc/ExtensionModule.h"
#include "mfc/MfcApi.h"

#include <vector>

namespace MfcTest {

struct ExtensionModuleEvent {
    enum class Kind { Init, Term };
    Kind kind;
    const AFX_EXTENSION_MODULE* record;
    HMODULE module; // the module given to the initialisation, the record's module for a termination
    bool all;       // termination of all modules
};

// Forgets events and scripted failures; the calling thread's module state returns to the host program;
// a fresh thread object without a main window is current.
MFC_API void Reset();
// The next extension-module initialisation fails (returns FALSE and leaves its record untouched).
MFC_API void FailNextExtensionModuleInit();
MFC_API std::vector<ExtensionModuleEvent> ExtensionModuleEvents();
// The records initialised and not yet terminated, whenever that happened (a reset keeps them: they belong
// to the modules loaded in the process).
MFC_API std::vector<const AFX_EXTENSION_MODULE*> InitialisedExtensionModules();
// The initialised record of the module, or null.
MFC_API const AFX_EXTENSION_MODULE* InitialisedExtensionModuleOf(HMODULE module);

// Removes the thread object (AfxGetThread answers null) or puts a fresh one without a main window back.
MFC_API void SetThreadObjectPresent(bool present);

} // namespace MfcTest

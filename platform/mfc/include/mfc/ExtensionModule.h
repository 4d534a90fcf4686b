// MFC stand-in: extension-module initialisation and termination.
#pragma once

#include "mfc/MfcApi.h"
#include "win/Windows.h"

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr;
};

// Fills the record for the module: it is initialised, and its module and resource handles are the module.
MFC_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Terminates the record's module, or every initialised extension module when `all` is set.
MFC_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

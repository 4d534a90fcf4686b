// MFC stand-in: the module state of the calling thread, which holds the current resource handle (the
// module in which MFC's string loading looks). Each thread starts with the host program's module.
#pragma once

#include "mfc/MfcApi.h"
#include "win/Windows.h"

struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
};

MFC_API AFX_MODULE_STATE* AfxGetModuleState();
MFC_API HINSTANCE AfxGetResourceHandle();
MFC_API void AfxSetResourceHandle(HINSTANCE resource);
MFC_API HINSTANCE AfxGetInstanceHandle();

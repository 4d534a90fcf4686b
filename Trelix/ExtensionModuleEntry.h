// The start-up of a library that is an MFC extension module with a module handle of its own, for Trelix
// and for the add-ins built beside it: one object per library holds its extension-module record and the
// instance handle it keeps for loading its own resources.
#pragma once

#include "mfc/ExtensionModule.h"
#include "win/Windows.h"

class ExtensionModuleEntry {
public:
    // Null until the library has been attached, then kept for the process.
    HINSTANCE Handle() const { return m_instance; }

    // The library's entry function. Attach: initialise the record as an extension module of the instance
    // and keep the instance, refusing the load (0) when the initialisation fails or the instance is null
    // (the kept handle is null then). Detach: terminate this module's record only. Every reason but a
    // refused attach answers 1.
    BOOL Enter(HINSTANCE instance, DWORD reason) {
        switch (reason) {
        case DLL_PROCESS_ATTACH:
            if (!AfxInitExtensionModule(m_record, instance))
                return 0;
            m_instance = instance;
            if (!instance)
                return 0;
            m_record.hResource = instance;
            return 1;
        case DLL_PROCESS_DETACH:
            AfxTermExtensionModule(m_record, FALSE);
            return 1;
        default:
            return 1;
        }
    }

private:
    AFX_EXTENSION_MODULE m_record{};
    HINSTANCE m_instance = nullptr;
};

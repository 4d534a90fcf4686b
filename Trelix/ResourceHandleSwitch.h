// Makes a module the current resource module of the calling thread's MFC module state for the guard's
// lifetime, and puts the previous handle back afterwards, also when an exception leaves the scope.
// A null module switches nothing; so does the module that is current already.
#pragma once

#include "mfc/ModuleState.h"
#include "win/Windows.h"

class ResourceHandleSwitch {
public:
    explicit ResourceHandleSwitch(HINSTANCE module) {
        if (!module)
            return;
        AFX_MODULE_STATE* state = AfxGetModuleState();
        if (state->m_hCurrentResourceHandle == module)
            return;
        m_previous = state->m_hCurrentResourceHandle;
        m_switched = true;
        state->m_hCurrentResourceHandle = module;
    }

    ~ResourceHandleSwitch() {
        if (m_switched)
            AfxGetModuleState()->m_hCurrentResourceHandle = m_previous;
    }

    ResourceHandleSwitch(const ResourceHandleSwitch&) = delete;
    ResourceHandleSwitch& operator=(const ResourceHandleSwitch&) = delete;

private:
    HINSTANCE m_previous = nullptr;
    bool m_switched = false;
};

// One module state per thread; a thread starts in the host program's module.
#include "mfc/ModuleState.h"

#include "MfcState.h"

namespace {

AFX_MODULE_STATE HostProgramState() {
    // A null name asks for the running program, which serves as both instance and resource handle.
    const HINSTANCE program = GetModuleHandleW(nullptr);
    return AFX_MODULE_STATE{program, program};
}

AFX_MODULE_STATE& ThreadState() {
    // Built on a thread's first access, so a handle set on one thread stays unseen by others.
    thread_local AFX_MODULE_STATE state = HostProgramState();
    return state;
}

} // namespace

AFX_MODULE_STATE* AfxGetModuleState() {
    return &ThreadState();
}

HINSTANCE AfxGetResourceHandle() {
    return ThreadState().m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE resource) {
    ThreadState().m_hCurrentResourceHandle = resource;
}

HINSTANCE AfxGetInstanceHandle() {
    return ThreadState().m_hCurrentInstanceHandle;
}

void mfc::detail::ResetModuleState() {
    // Assigns into the existing object, so pointers from AfxGetModuleState stay valid.
    ThreadState() = HostProgramState();
}

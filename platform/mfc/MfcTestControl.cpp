/*
 * Resets module state, extension-module log and thread object in turn.
 */
#include "mfc/MfcTestControl.h"

#include "MfcState.h"

void MfcTest::Reset() {
    mfc::detail::ResetModuleState();
    mfc::detail::ResetExtensionModules();
    mfc::detail::ResetThreadObject();
}

// Internal: the parts of the MFC stand-in's state that the test control resets.
#pragma once

namespace mfc::detail {

void ResetModuleState();
void ResetExtensionModules();
void ResetThreadObject();

} // namespace mfc::detail

// Internal: the parts of the Windows stand-in's state that the test control resets.
#pragma once

#include "win/Windows.h"

namespace win::detail {

void ResetMessageBoxes();
void ResetDebugOutput();
void ResetWindows();
void ResetUiLanguage();
LANGID UiLanguage();

} // namespace win::detail

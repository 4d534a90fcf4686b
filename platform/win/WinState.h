// Internal: the parts of the Windows stand-in's state that the test control resets.
#pragma once

#include "win/Windows.h"

namespace win::detail {

void ResetMessageBoxes();
void ResetDebugOutput();
void ResetWindows();
void ResetUiLanguage();
void ResetWindowPlacement();
// A destroyed window's rectangle goes with it: its handle may come back for a new window.
void ForgetWindowPlacement(HWND window);
LANGID UiLanguage();

} // namespace win::detail

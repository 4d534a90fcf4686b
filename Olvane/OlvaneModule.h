// Olvane as an MFC extension module: its entry function and the module handle it keeps for loading its
// own resources.
#pragma once

#include "win/Windows.h"

// The library's entry function, called by the loader after the library's static initialisers
// (the loader hooks of platform/win). Returns 1 to go on, 0 to refuse the load.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

// Olvane's own instance handle: null until the library has been attached, then kept for the process.
HINSTANCE OlvaneModuleHandle();

// Windows as handles with a text of their own.
#pragma once

#include "win/Windows.h"

WIN_API BOOL IsWindow(HWND window);
WIN_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Copies the window's text into `buffer` (cut to size - 1 characters); returns the characters copied.
WIN_API int GetWindowTextW(HWND window, LPWSTR buffer, int bufferSize);
WIN_API int GetWindowTextLengthW(HWND window);
WIN_API BOOL DestroyWindow(HWND window);

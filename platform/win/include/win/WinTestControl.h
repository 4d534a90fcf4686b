// Test control of the Windows stand-in: scripts what the user answers and reads what the system showed or
// wrote. Not part of the Windows interface; only tests call it.
#pragma once

#include "win/WindowPlacement.h"
#include "win/Windows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace WinTest {

struct ShownMessageBox {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
    int answer;
};

// Forgets shown boxes, scripted answers, debug output, test windows with their rectangles and recorded
// position calls; the UI language becomes 1033 and one 1920 x 1080 monitor lies at the origin.
WIN_API void Reset();

// Answers of the next message boxes, in order. A box without a scripted answer gets the code of its first
// button (IDOK for MB_OK and MB_OKCANCEL, IDYES for MB_YESNO and MB_YESNOCANCEL).
WIN_API void ScriptMessageBoxAnswers(std::vector<int> answers);
WIN_API std::vector<ShownMessageBox> ShownMessageBoxes();
WIN_API std::size_t PendingMessageBoxAnswers();

// Every text written with OutputDebugStringW since the last reset, one entry per call.
WIN_API std::vector<std::wstring> DebugOutput();

// Creates a window that lives until DestroyWindow or the next reset.
WIN_API HWND CreateTestWindow(const std::wstring& text);

// A module handle that names no loaded module, distinct for each n > 0: a key for string tables, resource
// handles and module records.
inline HMODULE FakeModule(int n) {
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x10000) * static_cast<std::uintptr_t>(n));
}

// The language in which LoadStringW looks strings up.
WIN_API void SetUiLanguage(LANGID language);

// The monitors, in order; the first is the primary one. No monitors: every point lies off screen.
WIN_API void SetMonitors(std::vector<RECT> monitors);
// Places a test window without recording a position call; FALSE for a handle that is no window.
WIN_API BOOL SetWindowRect(HWND window, RECT rect);

struct WindowPosCall {
    HWND window;
    HWND insertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
// Every SetWindowPos call on a window since the reset, in order.
WIN_API std::vector<WindowPosCall> WindowPosCalls();

// What travels out of RaiseStructuredException when no translator takes the exception: deliberately not
// a std::exception, as ordinary handlers do not see structured exceptions.
struct StructuredException {
    DWORD code;
};
// Raises a structured exception of this code on the calling thread, as a processor fault would: the
// thread's translator (_set_se_translator) is called with it; without one, or when the translator
// returns, StructuredException{code} is thrown.
[[noreturn]] WIN_API void RaiseStructuredException(DWORD code);

} // namespace WinTest

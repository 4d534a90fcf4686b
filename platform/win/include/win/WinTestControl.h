// Test control of the Windows stand-in: scripts what the user answers and reads what the system showed or
// wrote. Not part of the Windows interface; only tests call it.
#pragma once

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

// Forgets shown boxes, scripted answers, debug output and test windows; the UI language becomes 1033.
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

} // namespace WinTest

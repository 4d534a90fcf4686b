#include "win/WinTestControl.h"

#include "WinState.h"

#include <atomic>

namespace {

std::atomic<LANGID> uiLanguage{LANG_ENGLISH_US};

} // namespace

void WinTest::SetUiLanguage(LANGID language) {
    uiLanguage = language;
}

LANGID win::detail::UiLanguage() {
    return uiLanguage;
}

void win::detail::ResetUiLanguage() {
    uiLanguage = LANG_ENGLISH_US;
}

void WinTest::Reset() {
    win::detail::ResetMessageBoxes();
    win::detail::ResetDebugOutput();
    win::detail::ResetWindows();
    win::detail::ResetUiLanguage();
    win::detail::ResetWindowPlacement();
}

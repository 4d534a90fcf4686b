#include "profile/FormatFixed.h"

#include <cwchar>

std::wstring FormatFixed(double value) {
    // The largest double has 309 integer digits; with sign, point and six decimals 320 characters suffice.
    wchar_t text[320];
    const int written = std::swprintf(text, sizeof text / sizeof text[0], L"%f", value);
    return written < 0 ? std::wstring() : std::wstring(text, static_cast<std::size_t>(written));
}

#include "profile/FormatFixed.h"

#include <charconv>

// std::to_chars writes "%f" as the C locale does, whatever locale the host process has set.
std::wstring FormatFixed(double value) {
    // The largest double has 309 integer digits; with sign, point and six decimals 320 characters suffice.
    char text[320];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::wstring(text, result.ptr);
}

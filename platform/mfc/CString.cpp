/*
 * A wide string over std::wstring with int positions and lengths. Null pointers count as empty
 * text in construction and appending, and out-of-range positions give an empty or clamped result.
 * Left and Right reduce to Mid, and both formatting methods go through FormatList, which
 * translates the format and grows its buffer until the text fits.
 */
#include "mfc/CString.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

namespace {

constexpr LPCWSTR kWhiteSpace = L" \t\r\n\v\f";

// Windows' wide printf reads %s and %c as wide and %S and %C as narrow; the C library reads %s and %c
// as narrow and %ls and %lc as wide. Rewrites one convention into the other.
std::wstring ToLibraryFormat(LPCWSTR format) {
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p) {
        out += *p;
        if (*p != L'%')
            continue;
        ++p;
        if (*p == L'%') {
            out += *p;
            continue;
        }
        // Flags, width, precision and length modifiers pass through unchanged.
        while (*p && std::wcschr(L"-+ #0123456789.*hlLzjtI", *p))
            out += *p++;
        // The format ended inside a conversion; leaving the loop here keeps its ++p from stepping
        // past the terminator.
        if (!*p)
            break;
        switch (*p) {
        case L's':
            out += L"ls";
            break;
        case L'c':
            out += L"lc";
            break;
        case L'S':
            out += L's';
            break;
        case L'C':
            out += L'c';
            break;
        default:
            out += *p;
            break;
        }
    }
    return out;
}

std::wstring FormatList(LPCWSTR format, va_list args) {
    if (!format)
        return {};
    const std::wstring libraryFormat = ToLibraryFormat(format);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        va_list copy;
        // vswprintf uses up the list it is given, so each attempt with a larger buffer needs a
        // fresh copy.
        va_copy(copy, args);
        const int written = std::vswprintf(buffer.data(), buffer.size(), libraryFormat.c_str(), copy);
        va_end(copy);
        if (written >= 0)
            return std::wstring(buffer.data(), static_cast<std::size_t>(written));
        // vswprintf reports a full buffer and a bad format alike; give up on a bad format at some size.
        if (buffer.size() >= (std::size_t{1} << 24))
            return {};
        // The failed call does not tell the size it needs, so the buffer is doubled: 256, 512 and
        // so on.
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

CString::CString(LPCWSTR text) : m_text(text ? text : L"") {}

// The text must hold at least length characters, since they are copied without looking for a
// terminator.
CString::CString(LPCWSTR text, int length) : m_text(text && length > 0 ? std::wstring(text, length) : L"") {}

CString::CString(wchar_t ch, int repeat) : m_text(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, ch) {}

CString::CString(const std::wstring& text) : m_text(text) {}

// An index outside the text, including one equal to the length, yields the null character.
wchar_t CString::GetAt(int index) const {
    return index >= 0 && index < GetLength() ? m_text[static_cast<std::size_t>(index)] : L'\0';
}

CString& CString::operator=(LPCWSTR text) {
    m_text = text ? text : L"";
    return *this;
}

CString& CString::operator+=(const CString& text) {
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(LPCWSTR text) {
    if (text)
        m_text += text;
    return *this;
}

CString& CString::operator+=(wchar_t ch) {
    m_text += ch;
    return *this;
}

int CString::Find(LPCWSTR sub, int start) const {
    // A start equal to the length is allowed; an empty sub is found there.
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const auto at = m_text.find(sub, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(wchar_t ch, int start) const {
    const wchar_t sub[2] = {ch, L'\0'};
    return Find(sub, start);
}

CString CString::Mid(int first) const {
    // The whole length is more than enough as a count, because substr cuts it off at the end of
    // the text.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    if (count < 0 || first >= GetLength())
        return {};
    return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Right(int count) const {
    if (count <= 0)
        return {};
    // The early return keeps the start from going negative. For "abcdef" and 2, Mid(4) gives "ef".
    return count >= GetLength() ? *this : Mid(GetLength() - count);
}

CString& CString::TrimLeft(LPCWSTR targets) {
    const auto first = m_text.find_first_not_of(targets ? targets : L"");
    // If all characters are targets, first is npos and the erase empties the string.
    m_text.erase(0, first);
    return *this;
}

CString& CString::TrimLeft() {
    return TrimLeft(kWhiteSpace);
}

CString& CString::TrimRight(LPCWSTR targets) {
    const auto last = m_text.find_last_not_of(targets ? targets : L"");
    // For "ab  " the last kept index is 1, so the erase starts at 2; with nothing to keep it
    // starts at 0.
    m_text.erase(last == std::wstring::npos ? 0 : last + 1);
    return *this;
}

CString& CString::TrimRight() {
    return TrimRight(kWhiteSpace);
}

void CString::Format(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    // The result is complete before m_text is replaced, so an argument may point into this
    // string's own text.
    m_text = FormatList(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    m_text += FormatList(format, args);
    va_end(args);
}

CString operator+(const CString& a, const CString& b) {
    CString out(a);
    out += b;
    return out;
}

CString operator+(const CString& a, LPCWSTR b) {
    CString out(a);
    out += b;
    return out;
}

CString operator+(LPCWSTR a, const CString& b) {
    CString out(a);
    out += b;
    return out;
}

CString operator+(const CString& a, wchar_t b) {
    CString out(a);
    out += b;
    return out;
}

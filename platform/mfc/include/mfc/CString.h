// MFC stand-in: the wide string class. Positions and lengths count wide characters; Find answers -1 for
// "not found". Format takes the Windows wide conventions: %s and %c are wide, %S and %C narrow.
#pragma once

#include "mfc/MfcApi.h"
#include "win/Windows.h"

#include <string>

class MFC_API CString {
public:
    CString() = default;
    CString(LPCWSTR text);
    CString(LPCWSTR text, int length);
    CString(wchar_t ch, int repeat = 1);
    explicit CString(const std::wstring& text);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    LPCWSTR GetString() const { return m_text.c_str(); }
    operator LPCWSTR() const { return m_text.c_str(); }
    const std::wstring& Text() const { return m_text; }

    wchar_t GetAt(int index) const;
    wchar_t operator[](int index) const { return GetAt(index); }

    CString& operator=(LPCWSTR text);
    CString& operator+=(const CString& text);
    CString& operator+=(LPCWSTR text);
    CString& operator+=(wchar_t ch);
    void Append(LPCWSTR text) { *this += text; }

    int Find(LPCWSTR sub, int start = 0) const;
    int Find(wchar_t ch, int start = 0) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // Remove leading (trailing) characters found in `targets`; without targets, white space.
    CString& TrimLeft(LPCWSTR targets);
    CString& TrimLeft();
    CString& TrimRight(LPCWSTR targets);
    CString& TrimRight();
    CString& Trim() { return TrimLeft().TrimRight(); }

    void Format(LPCWSTR format, ...);
    void AppendFormat(LPCWSTR format, ...);

    // Load a string-table entry from the current resource module, or from `module`; an entry that does not
    // exist leaves the string empty and gives false.
    BOOL LoadStringW(UINT id);
    BOOL LoadStringW(HINSTANCE module, UINT id);

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.m_text == (b ? b : L""); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }

private:
    std::wstring m_text;
};

MFC_API CString operator+(const CString& a, const CString& b);
MFC_API CString operator+(const CString& a, LPCWSTR b);
MFC_API CString operator+(LPCWSTR a, const CString& b);
MFC_API CString operator+(const CString& a, wchar_t b);

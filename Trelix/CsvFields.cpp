#include "CsvFields.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

constexpr wchar_t kDefaultDelimiter[] = L",";
constexpr double kNoDouble = 1e30;
constexpr int kNoInt = INT_MAX;
constexpr unsigned char kNoByte = 255;
// Keep the format valid and the text of a sane size whatever the caller asks for.
constexpr int kMaxWidth = 256;
constexpr int kMaxDecimals = 64;
// A zero read from these characters alone is a real zero; anything else read as zero was no number.
constexpr wchar_t kZeroCharacters[] = L"0.+-";

CString delimiter = kDefaultDelimiter;

void AppendText(CString& line, const CString& text) {
    if (line.IsEmpty()) {
        line = text;
        return;
    }
    line += delimiter;
    line += text;
}

// The field's text, or false when the line has fewer than n fields.
bool ReadField(const CString& line, int n, CString& field) {
    // Past the whole delimiter to the next field. An empty delimiter steps one character, so that a line
    // of L characters holds L + 1 empty fields under it.
    const int step = std::max(delimiter.GetLength(), 1);
    int start = 0;
    for (int i = 1; i < n; ++i) {
        const int hit = line.Find(delimiter, start);
        if (hit < 0 || hit + step > line.GetLength())
            return false;
        start = hit + step;
    }
    const int end = line.Find(delimiter, start);
    field = line.Mid(start, (end < 0 ? line.GetLength() : end) - start);
    return true;
}

bool ReadsAsRealZero(CString field) {
    return field.TrimLeft(kZeroCharacters).IsEmpty();
}

// Presets the output to `none`, which also stands for a failed read.
template <typename Number, typename Convert>
bool ParseNumber(const CString& line, int n, Number& out, Number none, Convert convert) {
    out = none;
    CString field;
    if (!ReadField(line, n, field) || field.IsEmpty())
        return false;
    const Number value = convert(field);
    out = value;
    if (value == 0)
        return ReadsAsRealZero(field);
    return value != none;
}

} // namespace

void SetCSVDelimiter(const CString& text) {
    delimiter = text;
}

void ResetCSVDelimiter() {
    delimiter = kDefaultDelimiter;
}

CString DoubleToString(double value, int width, int decimals) {
    width = std::clamp(width, -kMaxWidth, kMaxWidth);
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    CString format;
    format.Format(L"%%%d.%df", width, decimals);
    CString text;
    text.Format(format, value);
    return text;
}

void CSVAppendValue(CString& line, const CString& value) {
    // A copy first: the value may be the line itself.
    const CString text = value;
    AppendText(line, text);
}

void CSVAppendValue(CString& line, const std::wstring& value) {
    AppendText(line, CString(value.c_str()));
}

void CSVAppendValue(CString& line, double value, int width, int decimals) {
    AppendText(line, DoubleToString(value, width, decimals));
}

void CSVAppendValue(CString& line, int value) {
    CString text;
    text.Format(L"%d", value);
    AppendText(line, text);
}

void CSVAppendValue(CString& line, unsigned char value) {
    CSVAppendValue(line, static_cast<int>(value));
}

void CSVAppendNewline(CString& line) {
    line += L"\n";
}

bool ParseCSVValue(const CString& line, int n, CString& out) {
    // Read into a local: the output may be the line itself.
    CString field;
    const bool found = ReadField(line, n, field);
    out = field;
    return found;
}

bool ParseCSVValue(const CString& line, int n, std::wstring& out) {
    CString field;
    if (!ReadField(line, n, field))
        return false;
    if (!field.IsEmpty())
        out = field.Text();
    return true;
}

bool ParseCSVValue(const CString& line, int n, double& out) {
    return ParseNumber(line, n, out, kNoDouble,
                       [](const CString& field) { return std::wcstod(field, nullptr); });
}

bool ParseCSVValue(const CString& line, int n, int& out) {
    return ParseNumber(line, n, out, kNoInt, [](const CString& field) {
        // long may be wider than int here; the host's runtime saturates at the int's range.
        return static_cast<int>(std::clamp<long>(std::wcstol(field, nullptr, 10), INT_MIN, INT_MAX));
    });
}

bool ParseCSVValue(const CString& line, int n, unsigned char& out) {
    out = kNoByte;
    int value = 0;
    if (!ParseCSVValue(line, n, value))
        return false;
    out = static_cast<unsigned char>(value & 0xFF);
    return true;
}

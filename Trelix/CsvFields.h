// Delimited text lines built and read one field at a time. Fields are numbered from 1 and are exactly the
// characters between two delimiters: no quoting, escaping or trimming. The delimiter is process-wide, ","
// from load time, and read at each call; it is not guarded against other threads.
#pragma once

#include "mfc/CString.h"
#include "profile/TrelixApi.h"

#include <string>

// Any text, also one of several characters.
TRELIX_API void SetCSVDelimiter(const CString& delimiter);
TRELIX_API void ResetCSVDelimiter();

// The value in printf's %<width>.<decimals>f. Decimals below 0 count as 0 and above 64 as 64; the width
// is kept within -256..256 (a negative width justifies to the left).
TRELIX_API CString DoubleToString(double value, int width, int decimals);

// Append the value's text, after the delimiter unless the line is empty. A standard wide string counts up
// to its first null character; numbers as DoubleToString and %d give them.
TRELIX_API void CSVAppendValue(CString& line, const CString& value);
TRELIX_API void CSVAppendValue(CString& line, const std::wstring& value);
TRELIX_API void CSVAppendValue(CString& line, double value, int width, int decimals);
TRELIX_API void CSVAppendValue(CString& line, int value);
TRELIX_API void CSVAppendValue(CString& line, unsigned char value);
TRELIX_API void CSVAppendNewline(CString& line);

// Field n of the line (n <= 1: the first). False when the line has fewer fields.
// CString: the field, emptied on failure. Wide string: the field when it is not empty, else unchanged.
TRELIX_API bool ParseCSVValue(const CString& line, int n, CString& out);
TRELIX_API bool ParseCSVValue(const CString& line, int n, std::wstring& out);
// Numbers read as wcstod and wcstol read them (leading white space, the longest leading number; an int
// saturates at INT_MIN and INT_MAX). They fail, leaving the preset 1e30 or INT_MAX, when the field is
// missing, empty or reads as the preset; they fail leaving 0 when the field reads as 0 but holds more than
// the characters "0.+-". An unsigned char is the low byte of the int read, 255 when that fails.
TRELIX_API bool ParseCSVValue(const CString& line, int n, double& out);
TRELIX_API bool ParseCSVValue(const CString& line, int n, int& out);
TRELIX_API bool ParseCSVValue(const CString& line, int n, unsigned char& out);

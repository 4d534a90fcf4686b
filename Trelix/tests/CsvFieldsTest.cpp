/*
 * Checks writing and reading of delimited text lines. CSVAppendValue builds a line from texts and
 * numbers, ParseCSVValue takes the nth field out again as text, double, int or byte, and
 * DoubleToString does the number formatting tested at the end. The delimiter is shared by the
 * writing and reading side, so a line has to be read under the delimiter it was written with.
 */
#include "CsvFields.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Test messages are built from narrow strings, so characters outside ASCII are shown as a question
// mark.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t ch : text)
        out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
}

// Every test starts and ends under the default delimiter, which is process-wide.
class CsvFieldsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCSVDelimiter(); }
    // Some tests set another delimiter and do not restore it themselves.
    void TearDown() override { ResetCSVDelimiter(); }
};

TEST_F(CsvFieldsTest, AppendedValuesFollowTheDelimiterExceptAtTheStart) {
    CString line;
    CSVAppendValue(line, CString(L"a"));
    CSVAppendValue(line, 12);
    CSVAppendValue(line, 1.5, 6, 2);
    EXPECT_EQ(line, L"a,12,  1.50");

    CString rows;
    CSVAppendValue(rows, 1);
    CSVAppendValue(rows, 2);
    // A delimiter is left out only while the line is empty. After the newline it no longer is, so
    // the next row begins with a comma.
    CSVAppendNewline(rows);
    CSVAppendValue(rows, 3);
    EXPECT_EQ(rows, L"1,2\n,3");

    CString more;
    // The five characters include a null, and the text ends there.
    CSVAppendValue(more, std::wstring(L"ab\0cd", 5));
    // A byte is written as a number, not as the character with that code.
    CSVAppendValue(more, static_cast<unsigned char>(200));
    EXPECT_EQ(more, L"ab,200");
}

TEST_F(CsvFieldsTest, AValueMayBeTheLineItself) {
    CString line(L"a,b");
    // Source and target are the same object here and in the parse below, so the value must not be
    // lost while the target changes.
    CSVAppendValue(line, line);
    EXPECT_EQ(line, L"a,b,a,b");
    ASSERT_TRUE(ParseCSVValue(line, 3, line));
    EXPECT_EQ(line, L"a");
}

struct FieldCase {
    const wchar_t* delimiter;
    const wchar_t* line;
    int n;
    bool found;
    const wchar_t* field;
};

TEST_F(CsvFieldsTest, FieldsAsText) {
    // Fields count from 1, and a smaller n is taken as 1. An empty line has one empty field, and a
    // trailing delimiter opens another. A newline is ordinary text, which is why the second field
    // of 1,2\n,3 keeps it.
    for (const FieldCase c : {
             FieldCase{L",", L"a,b", 0, true, L"a"},
             FieldCase{L",", L"a,b", 1, true, L"a"},
             FieldCase{L",", L"a,b", -5, true, L"a"},
             FieldCase{L",", L"a,b", 2, true, L"b"},
             FieldCase{L",", L"a,b", 3, false, L""},
             FieldCase{L",", L"a,", 2, true, L""},
             FieldCase{L",", L",", 1, true, L""},
             FieldCase{L",", L"", 1, true, L""},
             FieldCase{L",", L"", 2, false, L""},
             FieldCase{L",", L"a,,c", 3, true, L"c"},
             FieldCase{L",", L" a , b", 2, true, L" b"},
             FieldCase{L",", L"1,2\n,3", 2, true, L"2\n"},
             FieldCase{L",", L"a,b", INT_MAX, false, L""},
             // A delimiter of several characters is stepped over whole.
             FieldCase{L", ", L"a, b", 2, true, L"b"},
             FieldCase{L", ", L"a, b, c", 3, true, L"c"},
             FieldCase{L"::", L"1::2::3", 2, true, L"2"},
             FieldCase{L"::", L"1::::3", 2, true, L""},
             FieldCase{L"::", L"1::::3", 3, true, L"3"},
             FieldCase{L"::", L"1:2", 2, false, L""},
             FieldCase{L"::", L"a::", 2, true, L""},
             FieldCase{L"\t", L"x\ty", 2, true, L"y"},
             // No delimiter: every field is empty, and there is one more than the line has characters.
             FieldCase{L"", L"ab", 1, true, L""},
             FieldCase{L"", L"ab", 3, true, L""},
             FieldCase{L"", L"ab", 4, false, L""},
         }) {
        SetCSVDelimiter(c.delimiter);
        const std::string context =
            Narrow(std::wstring(L"[") + c.delimiter + L"] " + c.line) + " #" + std::to_string(c.n);
        CString text(L"old");
        EXPECT_EQ(ParseCSVValue(CString(c.line), c.n, text), c.found) << context;
        EXPECT_EQ(text, c.field) << context;
        std::wstring wide = L"old";
        EXPECT_EQ(ParseCSVValue(CString(c.line), c.n, wide), c.found) << context;
        // The two text overloads differ on empty results: the CString is emptied, while the
        // std::wstring keeps its old content, whether the field was found empty or was missing.
        EXPECT_EQ(wide, *c.field ? c.field : L"old") << context;
    }
}

TEST_F(CsvFieldsTest, FieldsAsNumbers) {
    struct Case {
        const wchar_t* field;
        bool isDouble;
        double asDouble;
        bool isInt;
        int asInt;
        bool isByte;
        unsigned char asByte;
    };
    // A result of zero counts only if the field is spelled as a plain zero, so abc and 0e5 fail. A
    // result equal to the preset, 1e30 or INT_MAX, fails too; 2147483648 is cut to INT_MAX and so
    // is no int. A byte takes the low eight bits of the int: 300 gives 300 - 256 = 44, and -1
    // gives 255. For 0x10 the double is 16, but the int stops at the x with 0 and fails.
    for (const Case c : {
             Case{L"0", true, 0.0, true, 0, true, 0},
             Case{L"0.0", true, 0.0, true, 0, true, 0},
             Case{L"-0", true, 0.0, true, 0, true, 0},
             Case{L"+.0", true, 0.0, true, 0, true, 0},
             Case{L"abc", false, 0.0, false, 0, false, 255},
             Case{L" 0", false, 0.0, false, 0, false, 255},
             Case{L"0e5", false, 0.0, false, 0, false, 255},
             Case{L"", false, 1e30, false, INT_MAX, false, 255},
             Case{L"1e30", false, 1e30, true, 1, true, 1},
             Case{L"2147483647", true, 2147483647.0, false, INT_MAX, false, 255},
             Case{L"2147483648", true, 2147483648.0, false, INT_MAX, false, 255},
             Case{L"99999999999999999999", true, 1e20, false, INT_MAX, false, 255},
             Case{L"-2147483648", true, -2147483648.0, true, INT_MIN, true, 0},
             Case{L"-99999999999", true, -99999999999.0, true, INT_MIN, true, 0},
             Case{L"300", true, 300.0, true, 300, true, 44},
             Case{L"256", true, 256.0, true, 256, true, 0},
             Case{L"-1", true, -1.0, true, -1, true, 255},
             Case{L"x", false, 0.0, false, 0, false, 255},
             Case{L" 12.5xyz", true, 12.5, true, 12, true, 12},
             Case{L"1.5e3", true, 1500.0, true, 1, true, 1},
             Case{L"0x10", true, 16.0, false, 0, false, 255},
         }) {
        const std::string context = Narrow(c.field);
        // The tested field sits between two others, so its end is found at a delimiter and not at
        // the end of the line.
        const CString line = CString(L"first,") + c.field + L",last";
        // The starting values -7 and 7 occur in no expected result, so they show that the output
        // is written on failure as well.
        double asDouble = -7;
        EXPECT_EQ(ParseCSVValue(line, 2, asDouble), c.isDouble) << context;
        EXPECT_EQ(asDouble, c.asDouble) << context;
        int asInt = -7;
        EXPECT_EQ(ParseCSVValue(line, 2, asInt), c.isInt) << context;
        EXPECT_EQ(asInt, c.asInt) << context;
        unsigned char asByte = 7;
        EXPECT_EQ(ParseCSVValue(line, 2, asByte), c.isByte) << context;
        EXPECT_EQ(asByte, c.asByte) << context;
    }
}

TEST_F(CsvFieldsTest, MissingFieldsLeaveThePresets) {
    // The zeros must be overwritten although the line has no second field: the numeric overloads
    // set their preset even when there is nothing to read.
    double asDouble = 0;
    int asInt = 0;
    unsigned char asByte = 0;
    EXPECT_FALSE(ParseCSVValue(CString(L"1"), 2, asDouble));
    EXPECT_FALSE(ParseCSVValue(CString(L"1"), 2, asInt));
    EXPECT_FALSE(ParseCSVValue(CString(L"1"), 2, asByte));
    EXPECT_EQ(asDouble, 1e30);
    EXPECT_EQ(asInt, INT_MAX);
    EXPECT_EQ(asByte, 255);
}

TEST_F(CsvFieldsTest, NumbersReadBackUnderADelimiterOfSeveralCharacters) {
    SetCSVDelimiter(L"::");
    CString line;
    CSVAppendValue(line, 1.25, 0, 2);
    CSVAppendValue(line, -40);
    CSVAppendValue(line, static_cast<unsigned char>(9));
    EXPECT_EQ(line, L"1.25::-40::9");
    double asDouble = 0;
    int asInt = 0;
    unsigned char asByte = 0;
    EXPECT_TRUE(ParseCSVValue(line, 1, asDouble));
    EXPECT_TRUE(ParseCSVValue(line, 2, asInt));
    EXPECT_TRUE(ParseCSVValue(line, 3, asByte));
    EXPECT_EQ(asDouble, 1.25);
    EXPECT_EQ(asInt, -40);
    EXPECT_EQ(asByte, 9);
    // Back under the default, the next lines are joined with a comma again.
    ResetCSVDelimiter();
    CString plain;
    CSVAppendValue(plain, 1);
    CSVAppendValue(plain, 2);
    EXPECT_EQ(plain, L"1,2");
}

TEST_F(CsvFieldsTest, DoubleToStringKeepsItsFormatValid) {
    struct Case {
        double value;
        int width;
        int decimals;
        const wchar_t* text;
    };
    // Negative decimals count as 0, and 2.5 then gives 2 because an exact half goes to the even
    // digit. A negative width pads on the right: -1.50 is five characters and gets three spaces to
    // make 8. A width that is too small cuts nothing.
    for (const Case c : {
             Case{3.14159, 10, 3, L"     3.142"},
             Case{3.14159, 0, 0, L"3"},
             Case{2.5, 0, -1, L"2"},
             Case{2.5, 6, INT_MIN, L"     2"},
             Case{-1.5, -8, 2, L"-1.50   "},
             Case{1.0, 2, 1, L"1.0"},
             Case{-0.0, 0, 1, L"-0.0"},
         }) {
        EXPECT_EQ(DoubleToString(c.value, c.width, c.decimals), c.text)
            << c.value << " " << c.width << " " << c.decimals;
    }
}

TEST_F(CsvFieldsTest, DoubleToStringBoundsWidthAndDecimals) {
    // Width is held to 256 either way and decimals to 64. The limit applies to the padding, not to
    // the digits: 1e300 without decimals still comes out with all of its 301.
    EXPECT_EQ(DoubleToString(1.0, INT_MAX, 0).GetLength(), 256);
    EXPECT_EQ(DoubleToString(1.0, INT_MIN, 0), CString(L"1") + CString(L' ', 255));
    EXPECT_EQ(DoubleToString(1.0, 0, INT_MAX), CString(L"1.") + CString(L'0', 64));
    EXPECT_EQ(DoubleToString(1e300, 0, 0).GetLength(), 301);
}

} // namespace

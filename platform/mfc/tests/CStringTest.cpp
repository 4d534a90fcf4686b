/*
 * Pins down CString's results at the edges: positions and counts outside the text, trimming by
 * character set, formatting with wide and narrow arguments, and null operands.
 */
#include "mfc/CString.h"

#include <gtest/gtest.h>

namespace {

TEST(CStringTest, FindCountsFromTheStartPositionAndAnswersMinusOne) {
    const CString line(L"a, b,c");
    EXPECT_EQ(line.Find(L","), 1);
    // The commas stand at 1 and 4, so starting at 2 skips the first.
    EXPECT_EQ(line.Find(L",", 2), 4);
    EXPECT_EQ(line.Find(L", "), 1);
    EXPECT_EQ(line.Find(L",", 5), -1);
    // The text has 6 characters: a start at its end, past it or below zero finds nothing.
    EXPECT_EQ(line.Find(L',', 6), -1);
    EXPECT_EQ(line.Find(L",", 7), -1);
    EXPECT_EQ(line.Find(L",", -1), -1);
    EXPECT_EQ(line.Find(L""), 0);
}

TEST(CStringTest, MidLeftAndRightStayInsideTheString) {
    const CString s(L"abcdef");
    EXPECT_EQ(s.Mid(2), L"cdef");
    EXPECT_EQ(s.Mid(2, 2), L"cd");
    EXPECT_EQ(s.Mid(4, 10), L"ef");
    EXPECT_EQ(s.Mid(6), L"");
    EXPECT_EQ(s.Mid(9, 1), L"");
    // A negative start is moved to 0 without shortening the count, so two characters still come
    // back.
    EXPECT_EQ(s.Mid(-3, 2), L"ab");
    EXPECT_EQ(s.Mid(1, -1), L"");
    EXPECT_EQ(s.Left(2), L"ab");
    EXPECT_EQ(s.Right(2), L"ef");
    EXPECT_EQ(s.Right(10), L"abcdef");
    EXPECT_EQ(s.GetAt(1), L'b');
    EXPECT_EQ(s.GetAt(6), L'\0');
}

TEST(CStringTest, TrimRemovesOnlyTheGivenCharactersAtTheEnds) {
    CString number(L"-0.+05");
    // The argument is a set, not a prefix: "-", "0", ".", "+" and "0" go one by one until "5"
    // stops the trimming.
    EXPECT_EQ(number.TrimLeft(L"0.+-"), L"5");
    CString zero(L"+.0");
    EXPECT_TRUE(zero.TrimLeft(L"0.+-").IsEmpty());
    CString spaced(L" \t x y \n");
    EXPECT_EQ(spaced.Trim(), L"x y");
    CString right(L"1.500");
    EXPECT_EQ(right.TrimRight(L"0"), L"1.5");
}

TEST(CStringTest, FormatReadsWideStringsWithPercentS) {
    CString format;
    // "%%" yields one percent sign, so 10 and 3 build "%10.3f", itself the next format; "1.500" is
    // then padded with five spaces to width 10.
    format.Format(L"%%%d.%df", 10, 3);
    EXPECT_EQ(format, L"%10.3f");
    CString value;
    value.Format(format, 1.5);
    EXPECT_EQ(value, L"     1.500");
    CString text;
    text.Format(L"%s=%d %c|%S", L"wide", -7, L'w', "narrow");
    EXPECT_EQ(text, L"wide=-7 w|narrow");
    text.AppendFormat(L"%5.2f", 3.14159);
    // "3.14" has four characters, so width 5 adds the space before it.
    EXPECT_EQ(text, L"wide=-7 w|narrow 3.14");
}

TEST(CStringTest, FormatGrowsPastItsFirstBuffer) {
    const std::wstring longText(1000, L'x');
    CString text;
    text.Format(L"<%s>", longText.c_str());
    // 1000 letters plus the two brackets.
    EXPECT_EQ(text.GetLength(), 1002);
}

TEST(CStringTest, ConcatenationAndComparison) {
    CString s = CString(L"folder/") + L"*" + CString(L".hpart");
    EXPECT_EQ(s, L"folder/*.hpart");
    s += L'x';
    EXPECT_EQ(L"<" + s, L"<folder/*.hpartx");
    // A null pointer compares equal to an empty string.
    EXPECT_TRUE(CString() == static_cast<LPCWSTR>(nullptr));
    EXPECT_EQ(CString(L"abc", 2), L"ab");
    EXPECT_EQ(CString(L'-', 3), L"---");
}

} // namespace

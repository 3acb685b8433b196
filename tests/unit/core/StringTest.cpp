/*
 * Pins down how CString builds, cuts, searches, edits, formats and compares wide text. Each test
 * makes its own strings, so no state passes between tests. Within a test the order can matter:
 * several calls edit one string in turn, and each expectation rests on the result before it.
 * Positions and counts outside the text are expected to be clamped or to give -1, not to raise an
 * error.
 */
#include "afx/String.h"

#include <gtest/gtest.h>

TEST(StringTest, ConstructsFromWideAndNarrowText)
{
    EXPECT_EQ(CString(L"abc"), L"abc");
    EXPECT_EQ(CString("abc"), L"abc");
    // 0x83 0x65 0x83 0x58 0x83 0x67 is テスト in Shift_JIS.
    EXPECT_EQ(CString("\x83\x65\x83\x58\x83\x67"), L"\u30C6\u30B9\u30C8");
    EXPECT_EQ(CString(L"abcdef", 3), L"abc");
    EXPECT_EQ(CString(L'x', 3), L"xxx");
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
    EXPECT_EQ(CString(L"abc").GetLength(), 3);
}

TEST(StringTest, ExtractionClampsToTheText)
{
    const CString s(L"Yorvane");
    struct Case
    {
        // Filled while the table is built, so the loop only compares. Mid(-2, 3) moves the start
        // to 0 but keeps the count of 3, giving Yor and not just Y.
        CString got;
        const wchar_t* want;
    } cases[] = {
        {s.Left(3), L"Yor"},   {s.Left(99), L"Yorvane"},  {s.Left(-1), L""}, {s.Mid(3), L"vane"},
        {s.Mid(3, 2), L"va"},  {s.Mid(5, 99), L"ne"},     {s.Mid(99), L""},  {s.Mid(-2, 3), L"Yor"},
        {s.Right(4), L"vane"}, {s.Right(99), L"Yorvane"}, {s.Right(0), L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(StringTest, FindsCharactersAndTexts)
{
    const CString s(L"a,b,,c");
    EXPECT_EQ(s.Find(L','), 1);
    EXPECT_EQ(s.Find(L',', 2), 3);
    EXPECT_EQ(s.Find(L",,"), 3);
    EXPECT_EQ(s.Find(L'z'), -1);
    EXPECT_EQ(s.Find(L',', 99), -1);
    EXPECT_EQ(s.Find(L""), 0);
    EXPECT_EQ(s.ReverseFind(L','), 4);
}

TEST(StringTest, ReplaceAndRemoveCountWhatTheyChange)
{
    CString s(L"\"C:\\My Files\\a.tvpid\"");
    EXPECT_EQ(s.Remove(L'"'), 2);
    EXPECT_EQ(s, L"C:\\My Files\\a.tvpid");

    CString t(L"aXbXXc");
    EXPECT_EQ(t.Replace(L"X", L"--"), 3);
    EXPECT_EQ(t, L"a--b----c");
    // Matches do not overlap: a--b----c holds one pair after a and two after b, so the count is 3.
    EXPECT_EQ(t.Replace(L"--", L""), 3);
    EXPECT_EQ(t, L"abc");
    EXPECT_EQ(t.Replace(L'b', L'B'), 1);
    EXPECT_EQ(t, L"aBc");
    EXPECT_EQ(t.Replace(L"", L"x"), 0);
}

TEST(StringTest, TrimsWhiteSpaceOrGivenCharacters)
{
    CString s(L" \t abc \r\n");
    EXPECT_EQ(s.Trim(), L"abc");
    CString blanks(L"   ");
    EXPECT_EQ(blanks.Trim(), L"");
    CString q(L"\"\"a\"b\"");
    EXPECT_EQ(q.Trim(L'"'), L"a\"b");
    CString left(L"  x  ");
    EXPECT_EQ(left.TrimLeft(), L"x  ");
    CString right(L"  x  ");
    EXPECT_EQ(right.TrimRight(), L"  x");
}

TEST(StringTest, ChangesTheCaseOfAsciiLettersOnly)
{
    // U+FF41 is a fullwidth a with a capital form in Unicode, so it shows that case mapping stops
    // at ASCII.
    CString s(L"tvpid\u3042\uFF41");
    EXPECT_EQ(s.MakeUpper(), L"TVPID\u3042\uFF41");
    EXPECT_EQ(s.MakeLower(), L"tvpid\u3042\uFF41");
    EXPECT_EQ(CString(L"Abc").CompareNoCase(L"aBC"), 0);
    EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
}

TEST(StringTest, FormatsLikePrintf)
{
    CString s;
    // %ls takes a wide string on both Windows and POSIX, whereas the meaning of %s in wide formats
    // differs between them.
    s.Format(L"%04d,%04d,%ls,\"%ls\"\n", 12, 3, L"2009/04/05_21:00", L"\u30C6\u30B9\u30C8");
    EXPECT_EQ(s, L"0012,0003,2009/04/05_21:00,\"\u30C6\u30B9\u30C8\"\n");
    s.Format(L"%4d/%02d", 999, 7);
    EXPECT_EQ(s, L" 999/07");
    s.Format(L"%d\u5206", -5);
    EXPECT_EQ(s, L"-5\u5206");

    // Longer than any first guess at the buffer.
    const CString longText(L'x', 5000);
    s.Format(L"[%ls]", longText.GetString());
    EXPECT_EQ(s.GetLength(), 5002);

    s.AppendFormat(L"%d", 7);
    EXPECT_EQ(s.Right(2), L"]7");
}

TEST(StringTest, BufferKeepsTheLengthItIsGiven)
{
    CString s;
    wchar_t* p = s.GetBuffer(16);
    p[0] = L'a';
    p[1] = L'b';
    p[2] = L'\0';
    p[3] = L'c';
    // With no length given, the text ends at the first NUL, so the c at index 3 is dropped.
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"ab");

    p = s.GetBuffer(8);
    p[2] = L'c';
    p[3] = L'd';
    // The write at index 2 replaced the old terminator and no new one was written, so the length
    // has to be passed.
    s.ReleaseBuffer(4);
    EXPECT_EQ(s, L"abcd");
    EXPECT_EQ(s.GetLength(), 4);
}

TEST(StringTest, OperatorsJoinAndCompare)
{
    CString s = CString(L"Ex") + L"Schedule" + L'.' + CString(L"dat");
    EXPECT_EQ(s, L"ExSchedule.dat");
    s += L"!";
    s += L'?';
    EXPECT_EQ(s, L"ExSchedule.dat!?");
    EXPECT_TRUE(CString(L"a") < CString(L"b"));
    EXPECT_NE(CString(L"a"), CString(L"A"));
    const wchar_t* raw = s;
    EXPECT_STREQ(raw, s.GetString());
}

#include "afx/CodePage.h"

#include <gtest/gtest.h>

#include <string>

// Shift_JIS (code page 932) texts and their UTF-16; the host's iconv and the
// Windows conversion must agree on every row.
namespace
{

struct SjisCase
{
    const char* name;
    std::string sjis;
    std::wstring wide;
};

const SjisCase kSjisCases[] = {
    {"TE SU TO (katakana)", "\x83\x65\x83\x58\x83\x67", L"\u30C6\u30B9\u30C8"},
    {"BAN GUMI (kanji)", "\x94\xD4\x91\x67", L"\u756A\u7D44"},
    {"half-width katakana A", "\xB1", L"\uFF71"},
    {"wave dash as Windows maps it", "\x81\x60", L"\uFF5E"},
    {"circled digit one (NEC row 13)", "\x87\x40", L"\u2460"},
    {"backslash stays a backslash", "C:\\a", L"C:\\a"},
    {"ideographic space", "\x81\x40", L"\u3000"},
    {"GAI BU NYUU RYOKU 1", "\x8A\x4F\x95\x94\x93\xFC\x97\xCD\x31", L"\u5916\u90E8\u5165\u529B\x31"},
};

} // namespace

// The ANSI code page of the tests is 932; code page 932 named as such is
// Shift_JIS under any ANSI code page.
TEST(CodePageTest, ShiftJisAndUtf16AgreeBothWays)
{
    for (const SjisCase& c : kSjisCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(afx::AnsiToWide(c.sjis), c.wide);
        EXPECT_EQ(afx::WideToAnsi(c.wide), c.sjis);
        EXPECT_EQ(afx::ToWide(afx::CodePage::ShiftJis, c.sjis), c.wide);
        EXPECT_EQ(afx::ToNarrow(afx::CodePage::ShiftJis, c.wide), c.sjis);
    }
}

// A text converts exactly only when every character keeps its own form:
// replaced or look-alike characters would make two different texts one.
TEST(CodePageTest, TellsWhetherATextConvertsWithoutLoss)
{
    const afx::CodePage kWestern = static_cast<afx::CodePage>(1252);
    struct Case
    {
        const char* name;
        afx::CodePage cp;
        std::wstring text;
        bool exact;
        std::string bytes; // when exact
    };
    const Case cases[] = {
        {"TE RE BI ASA HI in 932", afx::CodePage::ShiftJis, L"\u30C6\u30EC\u30D3\u671D\u65E5", true,
         "\x83\x65\x83\x8C\x83\x72\x92\xA9\x93\xFA"},
        {"TE RE BI ASA HI in UTF-8", afx::CodePage::Utf8, L"\u30C6\u30EC\u30D3\u671D\u65E5", true,
         "\xE3\x83\x86\xE3\x83\xAC\xE3\x83\x93\xE6\x9C\x9D\xE6\x97\xA5"},
        {"TSUCHI-YOSHI (outside the BMP) in UTF-8", afx::CodePage::Utf8, L"\U00020BB7", true, "\xF0\xA0\xAE\xB7"},
        {"Cafe with e acute in 1252", kWestern, L"Caf\u00E9", true, "Caf\xE9"},
        {"a question mark of the text's own", kWestern, L"Why?", true, "Why?"},
        {"empty", kWestern, L"", true, ""},
        {"TE RE BI ASA HI in 1252", kWestern, L"\u30C6\u30EC\u30D3\u671D\u65E5", false, ""},
        {"TE RE BI TOU KYOU in 1252", kWestern, L"\u30C6\u30EC\u30D3\u6771\u4EAC", false, ""},
        {"A with macron (a look-alike A at best) in 1252", kWestern, L"\u0100", false, ""},
        {"e acute in 932", afx::CodePage::ShiftJis, L"\u00E9", false, ""},
        {"TSUCHI-YOSHI in 932", afx::CodePage::ShiftJis, L"\U00020BB7", false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string out = "untouched";
        EXPECT_EQ(afx::ToNarrowExact(c.cp, c.text, out), c.exact);
        EXPECT_EQ(out, c.exact ? c.bytes : "untouched");
    }
}

TEST(CodePageTest, MeasuresThenConverts)
{
    const char* src = "\x83\x65\x83\x58\x83\x67"; // TE SU TO
    // The terminator counts when the source length is -1.
    EXPECT_EQ(afx::MultiByteToWide(afx::CodePage::Ansi, src, -1, nullptr, 0), 4);

    wchar_t small[3] = {L'x', L'x', L'x'};
    EXPECT_EQ(afx::MultiByteToWide(afx::CodePage::Ansi, src, -1, small, 3), 0);

    wchar_t exact[4] = {};
    EXPECT_EQ(afx::MultiByteToWide(afx::CodePage::Ansi, src, -1, exact, 4), 4);
    EXPECT_EQ(std::wstring(exact), L"\u30C6\u30B9\u30C8");

    // Two double-byte characters and the terminator.
    EXPECT_EQ(afx::WideToMultiByte(afx::CodePage::Ansi, L"\u756A\u7D44", -1, nullptr, 0), 5);
    char narrow[5] = {};
    EXPECT_EQ(afx::WideToMultiByte(afx::CodePage::Ansi, L"\u756A\u7D44", -1, narrow, 5), 5);
    EXPECT_EQ(std::string(narrow), "\x94\xD4\x91\x67");

    EXPECT_EQ(afx::MultiByteToWide(afx::CodePage::Ansi, "", -1, nullptr, 0), 1);
    EXPECT_EQ(afx::MultiByteToWide(afx::CodePage::Ansi, "abc", 0, nullptr, 0), 0);
}

TEST(CodePageTest, Utf8RoundTrips)
{
    // E5 A4 96 / E9 83 A8: GAI BU; F0 9F 93 BA: the television emoji.
    const std::string utf8 = "\xE5\xA4\x96\xE9\x83\xA8 TV";
    EXPECT_EQ(afx::Utf8ToWide(utf8), L"\u5916\u90E8 TV");
    EXPECT_EQ(afx::WideToUtf8(L"\u5916\u90E8 TV"), utf8);
    EXPECT_EQ(afx::MultiByteToWide(afx::CodePage::Utf8, "abc", -1, nullptr, 0), 4);
    const std::wstring tv = afx::Utf8ToWide("\xF0\x9F\x93\xBA");
    // One code point: a surrogate pair in UTF-16, one unit in UTF-32.
    EXPECT_EQ(tv.size(), sizeof(wchar_t) == 2 ? 2u : 1u);
    EXPECT_EQ(afx::WideToUtf8(tv), "\xF0\x9F\x93\xBA");
}

TEST(CodePageTest, UnconvertibleTextIsReplacedNotLost)
{
    // A lone lead byte is not Shift_JIS; the rest of the text still arrives.
    const std::wstring wide = afx::AnsiToWide("a\x83");
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0], L'a');
    // A character without a Shift_JIS form becomes the default character.
    EXPECT_EQ(afx::WideToAnsi(L"a\u00E9b").size(), 3u);
}

// Only well-formed UTF-8 passes: a reader that would otherwise write U+FFFD
// back in place of bytes it could not read asks this first.
TEST(CodePageTest, TellsWellFormedUtf8)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII with CR LF", "0012,0003\r\n", true},
        {"byte-order mark", "\xEF\xBB\xBF", true},
        {"GAI BU (two three-byte forms)", "\xE5\xA4\x96\xE9\x83\xA8", true},
        {"e acute (two bytes)", "\xC3\xA9", true},
        {"television (four bytes)", "\xF0\x9F\x93\xBA", true},
        {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", true},
        {"U+D7FF, just below the surrogates", "\xED\x9F\xBF", true},
        {"Shift_JIS TE SU TO", "\x83\x65\x83\x58\x83\x67", false},
        {"UTF-16 LE byte-order mark and E", std::string("\xFF\xFE\x45\x00", 4), false},
        {"stray continuation byte", "a\x80", false},
        {"lead byte at the end", "a\xE5\xA4", false},
        {"lead byte followed by ASCII", "\xE5\x41\x41", false},
        {"overlong slash (C0 AF)", "\xC0\xAF", false},
        {"overlong three-byte form of U+007F", "\xE0\x81\xBF", false},
        {"overlong four-byte form of U+FFFF", "\xF0\x8F\xBF\xBF", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"F5, never a lead byte", "\xF5\x80\x80\x80", false},
        {"FF", "\xFF", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(afx::IsUtf8(c.bytes), c.utf8);
    }
}

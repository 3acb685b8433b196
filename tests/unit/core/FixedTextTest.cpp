// Text into the fixed byte arrays of mAgicTV5's records under the ANSI code
// pages its users have: 932 (one or two bytes a character), 65001 (UTF-8, up
// to four) and 1252 (one).
#include "magictv/FixedText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const afx::CodePage kWestern = static_cast<afx::CodePage>(1252);

// An array of 8 bytes: six for the text, one for its terminator, one spare.
constexpr int kArray = 8;

struct CutCase
{
    const char* name;
    afx::CodePage cp;
    std::wstring text;
    std::string written;
};

} // namespace

// A text too long for its array is cut after the last whole character that
// fits, never inside one; what the code page cannot hold is written as well
// as it can.
TEST(FixedTextTest, CutsAtACharacterBoundaryInEveryCodePage)
{
    const CutCase cases[] = {
        {"932: fits", afx::CodePage::ShiftJis, L"a\u3042\u3044", "a\x82\xA0\x82\xA2"}, // a A I (hiragana)
        {"932: the third kana would end past the room", afx::CodePage::ShiftJis, L"a\u3042\u3044\u3046",
         "a\x82\xA0\x82\xA2"},
        {"932: kana after an even start", afx::CodePage::ShiftJis, L"\u3042\u3044\u3046\u3048",
         "\x82\xA0\x82\xA2\x82\xA4"},
        {"UTF-8: A I (hiragana), three bytes each, fits", afx::CodePage::Utf8, L"\u3042\u3044",
         "\xE3\x81\x82\xE3\x81\x84"},
        {"UTF-8: a A I, the I would cross the room", afx::CodePage::Utf8, L"a\u3042\u3044", "a\xE3\x81\x82"},
        {"UTF-8: TSUCHI-YOSHI, four bytes, fits after two", afx::CodePage::Utf8, L"ab\U00020BB7", "ab\xF0\xA0\xAE\xB7"},
        {"UTF-8: TSUCHI-YOSHI after three goes whole or not at all", afx::CodePage::Utf8, L"abc\U00020BB7", "abc"},
        {"1252: e acute is one byte", kWestern, L"caf\u00E9 au", "caf\xE9 a"},
        {"1252: kana become question marks, one byte each", kWestern, L"TV\u30C6\u30EC\u30D3\u671D\u65E5", "TV????"},
        {"empty", kWestern, L"", ""},
    };
    for (const CutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        char array[kArray];
        std::string("previous").copy(array, kArray);
        magictv::ToFixedAnsiCut(c.text.c_str(), array, kArray, c.cp);
        EXPECT_EQ(magictv::FixedText(array), c.written);
    }
}

// A key goes in whole and without loss or not at all: under 1252 the two
// stations below would both be "?????", and the preset table would send one
// to the other's input.
TEST(FixedTextTest, WritesAKeyOnlyWholeAndExact)
{
    struct Case
    {
        const char* name;
        afx::CodePage cp;
        std::wstring text;
        bool written;
        std::string bytes; // in the array afterwards
    };
    const Case cases[] = {
        {"932: TE RE BI ASA HI, ten bytes", afx::CodePage::ShiftJis, L"\u30C6\u30EC\u30D3\u671D\u65E5", true,
         "\x83\x65\x83\x8C\x83\x72\x92\xA9\x93\xFA"},
        {"UTF-8: TE RE BI, nine bytes", afx::CodePage::Utf8, L"\u30C6\u30EC\u30D3", true,
         "\xE3\x83\x86\xE3\x83\xAC\xE3\x83\x93"},
        // Five characters, but fifteen bytes and the terminator fill the array.
        {"UTF-8: TE RE BI ASA HI, fifteen bytes", afx::CodePage::Utf8, L"\u30C6\u30EC\u30D3\u671D\u65E5", false,
         "previous"},
        {"1252: TE RE BI ASA HI", kWestern, L"\u30C6\u30EC\u30D3\u671D\u65E5", false, "previous"},
        {"1252: TE RE BI TOU KYOU", kWestern, L"\u30C6\u30EC\u30D3\u6771\u4EAC", false, "previous"},
        {"1252: NHK E with e acute", kWestern, L"NHK \u00C9", true, "NHK \xC9"},
        {"932: 14 bytes and the terminator fit 16", afx::CodePage::ShiftJis, L"abcdefghijklmn", true, "abcdefghijklmn"},
        {"932: 15 bytes and the terminator fill 16: not written", afx::CodePage::ShiftJis, L"abcdefghijklmno", false,
         "previous"},
        {"empty", afx::CodePage::Utf8, L"", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        char array[16] = "previous";
        EXPECT_EQ(magictv::ToFixedAnsi(c.text.c_str(), array, sizeof array, c.cp), c.written);
        EXPECT_EQ(magictv::FixedText(array), c.bytes);
    }
}

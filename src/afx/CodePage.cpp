#include "afx/CodePage.h"

#include <utility>

namespace afx
{

std::wstring ToWide(CodePage cp, const std::string& text)
{
    // The primitives give 0 for a zero length, the same as for a failure, so empty text is
    // answered before they are asked.
    if (text.empty())
    {
        return std::wstring();
    }
    const int cb = static_cast<int>(text.size());
    // The explicit length keeps embedded null characters and leaves the terminator out of the
    // count.
    const int need = MultiByteToWide(cp, text.data(), cb, nullptr, 0);
    if (need <= 0)
    {
        return std::wstring();
    }
    std::wstring out(static_cast<size_t>(need), L'\0');
    const int got = MultiByteToWide(cp, text.data(), cb, &out[0], need);
    // A second call that fails returns 0 and empties the buffer, so its null filler never reaches
    // the caller.
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

std::string ToNarrow(CodePage cp, const std::wstring& text)
{
    if (text.empty())
    {
        return std::string();
    }
    const int cch = static_cast<int>(text.size());
    const int need = WideToMultiByte(cp, text.data(), cch, nullptr, 0);
    if (need <= 0)
    {
        return std::string();
    }
    std::string out(static_cast<size_t>(need), '\0');
    const int got = WideToMultiByte(cp, text.data(), cch, &out[0], need);
    out.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return out;
}

std::wstring AnsiToWide(const std::string& text)
{
    return ToWide(CodePage::Ansi, text);
}

std::wstring Utf8ToWide(const std::string& text)
{
    return ToWide(CodePage::Utf8, text);
}

std::string WideToAnsi(const std::wstring& text)
{
    return ToNarrow(CodePage::Ansi, text);
}

std::string WideToUtf8(const std::wstring& text)
{
    return ToNarrow(CodePage::Utf8, text);
}

bool ToNarrowExact(CodePage cp, const std::wstring& text, std::string& out)
{
    std::string narrow = ToNarrow(cp, text);
    if ((narrow.empty() && !text.empty()) || ToWide(cp, narrow) != text)
    {
        return false;
    }
    out = std::move(narrow);
    return true;
}

bool IsUtf8(const std::string& bytes)
{
    const size_t size = bytes.size();
    for (size_t i = 0; i < size;)
    {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The length of the sequence, and the range its second byte must lie
        // in: narrower than 80-BF after the leads that could otherwise spell
        // an overlong form, a surrogate or a code point above U+10FFFF.
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            // E0 9F BF would spell U+07FF, which fits in two bytes, and ED A0 80 would spell the
            // surrogate U+D800.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            // F0 8F BF BF would spell U+FFFF, which fits in three bytes, and F4 90 80 80 would
            // spell U+110000.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            // Leads 80-BF are stray continuation bytes, C0 and C1 could only begin overlong forms,
            // and F5-FF lie beyond the Unicode range.
            return false;
        }
        // This must come before the reads of later bytes. As i is below size, the subtraction
        // cannot wrap.
        if (size - i < length)
        {
            return false;
        }
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
        {
            return false;
        }
        for (size_t k = 2; k < length; ++k)
        {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
            {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace afx

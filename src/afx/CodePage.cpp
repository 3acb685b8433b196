#include "afx/CodePage.h"

namespace afx
{
namespace
{

std::wstring ToWide(CodePage cp, const std::string& text)
{
    if (text.empty())
    {
        return std::wstring();
    }
    const int cb = static_cast<int>(text.size());
    const int need = MultiByteToWide(cp, text.data(), cb, nullptr, 0);
    if (need <= 0)
    {
        return std::wstring();
    }
    std::wstring out(static_cast<size_t>(need), L'\0');
    const int got = MultiByteToWide(cp, text.data(), cb, &out[0], need);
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

} // namespace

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

} // namespace afx

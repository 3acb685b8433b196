#include "afx/CodePage.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

namespace afx
{
namespace
{

// iconv's names for the code pages; the host has no system ANSI code page, so
// it is taken as 932, the one the program's users have.
std::string IconvName(CodePage cp)
{
    switch (cp)
    {
    case CodePage::Ansi:
        return "CP932";
    case CodePage::Utf8:
        return "UTF-8";
    default:
        return "CP" + std::to_string(static_cast<unsigned>(cp));
    }
}

class Iconv
{
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
        {
            iconv_close(m_cd);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts in place of the platform: an input unit that cannot be
    // converted becomes `substitute` and conversion goes on, as the Win32
    // functions do without flags. `step` is the size of one input unit.
    template <typename Out>
    bool Run(const char* in, size_t inBytes, size_t step, const Out& substitute, std::basic_string<Out>& out)
    {
        char* pin = const_cast<char*>(in);
        Out chunk[256];
        while (inBytes > 0)
        {
            char* pout = reinterpret_cast<char*>(chunk);
            size_t outBytes = sizeof chunk;
            const size_t r = iconv(m_cd, &pin, &inBytes, &pout, &outBytes);
            out.append(chunk, static_cast<size_t>(reinterpret_cast<Out*>(pout) - chunk));
            if (r != static_cast<size_t>(-1))
            {
                continue;
            }
            if (errno == E2BIG)
            {
                continue;
            }
            if (errno != EILSEQ && errno != EINVAL)
            {
                return false;
            }
            out.push_back(substitute);
            const size_t skip = step < inBytes ? step : inBytes;
            pin += skip;
            inBytes -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return true;
    }

private:
    iconv_t m_cd;
};

template <typename Out> int Deliver(const std::basic_string<Out>& result, Out* dst, int cap)
{
    const int need = static_cast<int>(result.size());
    if (!dst || cap == 0)
    {
        return need;
    }
    if (cap < need)
    {
        return 0;
    }
    std::memcpy(dst, result.data(), result.size() * sizeof(Out));
    return need;
}

} // namespace

int MultiByteToWide(CodePage cp, const char* src, int cbSrc, wchar_t* dst, int cchDst)
{
    if (!src || cbSrc == 0 || cchDst < 0)
    {
        return 0;
    }
    const size_t len = cbSrc < 0 ? std::strlen(src) + 1 : static_cast<size_t>(cbSrc);
    Iconv conv("WCHAR_T", IconvName(cp).c_str());
    if (!conv.ok())
    {
        return 0;
    }
    // The replacement character for UTF-8, the katakana middle dot for
    // Shift_JIS and the question mark elsewhere: what Windows gives for a
    // sequence it cannot read.
    const bool bShiftJis = cp == CodePage::Ansi || cp == CodePage::ShiftJis;
    const wchar_t substitute = cp == CodePage::Utf8 ? L'\xFFFD' : bShiftJis ? L'\x30FB' : L'?';
    std::wstring result;
    if (!conv.Run(src, len, 1, substitute, result))
    {
        return 0;
    }
    return Deliver(result, dst, cchDst);
}

int WideToMultiByte(CodePage cp, const wchar_t* src, int cchSrc, char* dst, int cbDst)
{
    if (!src || cchSrc == 0 || cbDst < 0)
    {
        return 0;
    }
    const size_t len = cchSrc < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(cchSrc);
    Iconv conv(IconvName(cp).c_str(), "WCHAR_T");
    if (!conv.ok())
    {
        return 0;
    }
    std::string result;
    if (!conv.Run(reinterpret_cast<const char*>(src), len * sizeof(wchar_t), sizeof(wchar_t), '?', result))
    {
        return 0;
    }
    return Deliver(result, dst, cbDst);
}

} // namespace afx

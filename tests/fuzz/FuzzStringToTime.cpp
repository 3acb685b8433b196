// Both forms of CMoji::StringToTime over arbitrary UTF-8 text. The two-text
// form takes the text before the first LF as the date and the rest as the
// clock time.
#include "afx/CodePage.h"
#include "moji/Moji.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // "Now" is on a whole minute, so every time either form returns is.
    static const bool kFixedTime = (CTime::SetFixedCurrentTime(1238934600), true);
    (void)kFixedTime;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring text = afx::Utf8ToWide(bytes);
    CMoji moji;
    try
    {
        const CTime t = moji.StringToTime(text.c_str());
        if (t.GetTime() % 60 != 0)
        {
            __builtin_trap();
        }
    }
    catch (const CAtlException&)
    {
    }

    const size_t lf = text.find(L'\n');
    const std::wstring date = text.substr(0, lf);
    const std::wstring time = lf == std::wstring::npos ? std::wstring() : text.substr(lf + 1);
    try
    {
        const CTime t = moji.StringToTime(date.c_str(), time.c_str());
        if (t.GetTime() % 60 != 0)
        {
            __builtin_trap();
        }
    }
    catch (const CAtlException&)
    {
    }
    return 0;
}

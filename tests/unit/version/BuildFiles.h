// Where the Windows builds' files are: this build's copied beside the test,
// the other build's where that build put them.
#pragma once

#include <windows.h>

#include <string>

namespace buildfiles
{

inline std::wstring FromUtf8(const char* psz)
{
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, psz, -1, nullptr, 0);
    std::wstring text(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
    {
        ::MultiByteToWideChar(CP_UTF8, 0, psz, -1, &text[0], n);
    }
    return text;
}

// The folder of this test program, with its trailing separator.
inline std::wstring TestFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD n = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (n < path.size())
        {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The other Windows build's folder as Wine shows the host's file system.
inline std::wstring OtherBuildFolder()
{
    return L"Z:" + FromUtf8(YORVANE_OTHER_BUILD_DIR) + L"/";
}

constexpr bool kThisBuildIsWin32 = sizeof(void*) == 4;

// A file of the win32 or the win64 build: the file's name beside the test, and
// where its build puts it below the build's folder.
inline std::wstring PathOf(bool bWin32, const wchar_t* pszName, const wchar_t* pszBuildPath)
{
    return bWin32 == kThisBuildIsWin32 ? TestFolder() + pszName : OtherBuildFolder() + pszBuildPath;
}

} // namespace buildfiles

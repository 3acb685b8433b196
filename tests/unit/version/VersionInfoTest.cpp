// Reads the version resource back as the Properties dialog does and compares
// it with the version CMake holds.
#include "BuildFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using buildfiles::FromUtf8;

struct BinaryRow
{
    const char* label;
    bool win32;               // a file of the win32 build, else of the win64 build
    const wchar_t* name;      // the file, which is also the original file name it must carry
    const wchar_t* buildPath; // where its build puts it, below the build's folder
    DWORD fileType;
};

const BinaryRow kBinaries[] = {
    {"win64_Yorvane", false, L"Yorvane.exe", L"src/app/Yorvane.exe", VFT_APP},
    {"win64_TvpAcs", false, L"TvpAcs.dll", L"standin/TvpAcs.dll", VFT_DLL},
    {"win64_TvmCtl", false, L"TvmCtl.dll", L"standin/TvmCtl.dll", VFT_DLL},
    {"win32_Yorvane", true, L"Yorvane.exe", L"src/app/Yorvane.exe", VFT_APP},
    {"win32_TvpAcs", true, L"TvpAcs.dll", L"standin/TvpAcs.dll", VFT_DLL},
    {"win32_TvmCtl", true, L"TvmCtl.dll", L"standin/TvmCtl.dll", VFT_DLL},
};

std::wstring PathOf(const BinaryRow& row)
{
    return buildfiles::PathOf(row.win32, row.name, row.buildPath);
}

// One file's version resource.
class VersionResource
{
public:
    explicit VersionResource(const std::wstring& path)
    {
        DWORD dwHandle = 0;
        const DWORD cb = ::GetFileVersionInfoSizeW(path.c_str(), &dwHandle);
        if (cb == 0)
        {
            return;
        }
        m_data.resize(cb);
        if (!::GetFileVersionInfoW(path.c_str(), 0, cb, m_data.data()))
        {
            m_data.clear();
        }
    }

    bool Loaded() const { return !m_data.empty(); }

    const VS_FIXEDFILEINFO* Fixed() const
    {
        UINT cb = 0;
        void* p = Query(L"\\", cb);
        return p && cb >= sizeof(VS_FIXEDFILEINFO) ? static_cast<const VS_FIXEDFILEINFO*>(p) : nullptr;
    }

    // The language and code page pairs of VarFileInfo.
    std::vector<WORD> Translation() const
    {
        UINT cb = 0;
        const WORD* p = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation", cb));
        return p ? std::vector<WORD>(p, p + cb / sizeof(WORD)) : std::vector<WORD>();
    }

    // A text of the Japanese, Unicode string block; "(none)" when missing.
    std::wstring Text(const wchar_t* pszName) const
    {
        UINT cch = 0;
        const wchar_t* p =
            static_cast<const wchar_t*>(Query(std::wstring(L"\\StringFileInfo\\041104B0\\") + pszName, cch));
        return p ? std::wstring(p) : std::wstring(L"(none)");
    }

private:
    void* Query(const std::wstring& block, UINT& cb) const
    {
        void* p = nullptr;
        cb = 0;
        if (!Loaded() || !::VerQueryValueW(const_cast<BYTE*>(m_data.data()), block.c_str(), &p, &cb))
        {
            return nullptr;
        }
        return p;
    }

    std::vector<BYTE> m_data;
};

// The version the about box (dialog 100) of a program shows after "Yorvane,
// Version "; "(none)" when the box or the text is missing.
std::wstring AboutBoxVersion(const std::wstring& path)
{
    const HMODULE hModule =
        ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (hModule == nullptr)
    {
        return L"(none)";
    }
    std::wstring version = L"(none)";
    if (const HRSRC hRes = ::FindResourceW(hModule, MAKEINTRESOURCEW(100), MAKEINTRESOURCEW(5))) // RT_DIALOG
    {
        // The template's texts are NUL-terminated UTF-16, WORD-aligned.
        const wchar_t* p = static_cast<const wchar_t*>(::LockResource(::LoadResource(hModule, hRes)));
        const std::wstring text(p, ::SizeofResource(hModule, hRes) / sizeof(wchar_t));
        const std::wstring lead = L"Yorvane, Version ";
        const size_t at = text.find(lead);
        if (at != std::wstring::npos)
        {
            version = text.substr(at + lead.size(), text.find(L'\0', at) - at - lead.size());
        }
    }
    ::FreeLibrary(hModule);
    return version;
}

bool HasKana(const std::wstring& text)
{
    for (wchar_t ch : text)
    {
        if (ch >= 0x3041 && ch <= 0x30FF)
        {
            return true;
        }
    }
    return false;
}

// The row's label, not its bytes, in the test's name and messages.
void PrintTo(const BinaryRow& row, std::ostream* os)
{
    *os << row.label;
}

class VersionInfoTest : public testing::TestWithParam<BinaryRow>
{
};

} // namespace

TEST_P(VersionInfoTest, CarriesTheProjectVersion)
{
    const BinaryRow& row = GetParam();
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(YORVANE_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);

    const std::wstring path = PathOf(row);
    const VersionResource version(path);
    ASSERT_TRUE(version.Loaded()) << "no version resource in " << testing::PrintToString(path);

    const VS_FIXEDFILEINFO* pFixed = version.Fixed();
    ASSERT_NE(pFixed, nullptr);
    EXPECT_EQ(pFixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(pFixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(pFixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(pFixed->dwProductVersionMS, pFixed->dwFileVersionMS);
    EXPECT_EQ(pFixed->dwProductVersionLS, pFixed->dwFileVersionLS);
    EXPECT_EQ(pFixed->dwFileOS, DWORD(VOS_NT_WINDOWS32));
    EXPECT_EQ(pFixed->dwFileType, row.fileType);

    EXPECT_EQ(version.Translation(), (std::vector<WORD>{0x0411, 1200}));
    const std::wstring projectVersion = FromUtf8(YORVANE_PROJECT_VERSION);
    EXPECT_EQ(version.Text(L"FileVersion"), projectVersion);
    EXPECT_EQ(version.Text(L"ProductVersion"), projectVersion);
    EXPECT_EQ(version.Text(L"ProductName"), L"Yorvane");
    EXPECT_EQ(version.Text(L"OriginalFilename"), row.name);
    // Read as UTF-8 by the resource compiler, the description keeps its kana.
    EXPECT_TRUE(HasKana(version.Text(L"FileDescription"))) << testing::PrintToString(version.Text(L"FileDescription"));
    // The about box tells the user the version that the file's properties
    // show.
    if (row.fileType == VFT_APP)
    {
        EXPECT_EQ(AboutBoxVersion(path), projectVersion);
    }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, VersionInfoTest, testing::ValuesIn(kBinaries),
                         [](const testing::TestParamInfo<BinaryRow>& info) { return std::string(info.param.label); });

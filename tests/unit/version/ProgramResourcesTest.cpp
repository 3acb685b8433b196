// Reads the manifest and the icon out of Yorvane.exe of both Windows builds:
// the manifest through an activation context, as the loader reads it, so that
// a declaration in the wrong place or namespace counts as missing.
#include "BuildFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace
{

struct ProgramRow
{
    const char* label;
    bool win32;
    const char* arch; // the processor the manifest must name
};

const ProgramRow kPrograms[] = {
    {"win32", true, "x86"},
    {"win64", false, "amd64"},
};

void PrintTo(const ProgramRow& row, std::ostream* os)
{
    *os << row.label;
}

std::wstring ProgramPath(const ProgramRow& row)
{
    return buildfiles::PathOf(row.win32, L"Yorvane.exe", L"src/app/Yorvane.exe");
}

// The program's resources, without running it.
class ResourceFile
{
public:
    explicit ResourceFile(const std::wstring& path)
        : m_hModule(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~ResourceFile()
    {
        if (m_hModule)
        {
            ::FreeLibrary(m_hModule);
        }
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool Loaded() const { return m_hModule != nullptr; }

    std::string Bytes(LPCWSTR pszName, LPCWSTR pszType) const
    {
        const HRSRC hRes = ::FindResourceW(m_hModule, pszName, pszType);
        if (!hRes)
        {
            return std::string();
        }
        return std::string(static_cast<const char*>(::LockResource(::LoadResource(m_hModule, hRes))),
                           ::SizeofResource(m_hModule, hRes));
    }

private:
    HMODULE m_hModule;
};

// The activation context Windows makes from the program's own manifest.
class ManifestContext
{
public:
    explicit ManifestContext(const std::wstring& path)
    {
        ACTCTXW ctx = {};
        ctx.cbSize = sizeof ctx;
        ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        ctx.lpSource = path.c_str();
        ctx.lpResourceName = MAKEINTRESOURCEW(1); // the process's own manifest
        m_hCtx = ::CreateActCtxW(&ctx);
    }
    ~ManifestContext()
    {
        if (m_hCtx != INVALID_HANDLE_VALUE)
        {
            ::ReleaseActCtx(m_hCtx);
        }
    }
    ManifestContext(const ManifestContext&) = delete;
    ManifestContext& operator=(const ManifestContext&) = delete;

    bool Made() const { return m_hCtx != INVALID_HANDLE_VALUE; }

    // A windowsSettings value; "(none)" when the manifest has none in that namespace.
    std::wstring Setting(const wchar_t* pszNamespace, const wchar_t* pszName) const
    {
        wchar_t szValue[128] = {};
        SIZE_T cch = 0;
        if (!::QueryActCtxSettingsW(0, m_hCtx, pszNamespace, pszName, szValue, 128, &cch))
        {
            return L"(none)";
        }
        return szValue;
    }

    std::vector<BYTE> Query(ULONG ulClass) const
    {
        SIZE_T cb = 0;
        ::QueryActCtxW(0, m_hCtx, nullptr, ulClass, nullptr, 0, &cb);
        std::vector<BYTE> data(cb);
        if (cb == 0 || !::QueryActCtxW(0, m_hCtx, nullptr, ulClass, data.data(), cb, &cb))
        {
            data.clear();
        }
        return data;
    }

private:
    HANDLE m_hCtx = INVALID_HANDLE_VALUE;
};

bool Holds(const std::vector<BYTE>& data, const GUID& guid)
{
    for (size_t at = 0; at + sizeof guid <= data.size(); ++at)
    {
        if (std::memcmp(data.data() + at, &guid, sizeof guid) == 0)
        {
            return true;
        }
    }
    return false;
}

const wchar_t kSettings2005[] = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t kSettings2016[] = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

class ProgramResourcesTest : public testing::TestWithParam<ProgramRow>
{
};

} // namespace

TEST_P(ProgramResourcesTest, ManifestDeclaresTodaysWindows)
{
    const std::wstring path = ProgramPath(GetParam());
    const ManifestContext ctx(path);
    ASSERT_TRUE(ctx.Made()) << "no activation context from " << testing::PrintToString(path) << ", error "
                            << ::GetLastError();

    // Per-monitor v2 where Windows 10 1703 and later read it, system awareness
    // where only the older setting is read.
    EXPECT_EQ(ctx.Setting(kSettings2016, L"dpiAwareness"), L"PerMonitorV2, System");
    EXPECT_EQ(ctx.Setting(kSettings2005, L"dpiAware"), L"true");
    EXPECT_EQ(ctx.Setting(kSettings2016, L"longPathAware"), L"true");

    const std::vector<BYTE> compatibility = ctx.Query(CompatibilityInformationInActivationContext);
    ASSERT_FALSE(compatibility.empty());
    DWORD dwCount = 0;
    std::memcpy(&dwCount, compatibility.data(), sizeof dwCount);
    const struct
    {
        const char* system;
        GUID id;
    } systems[] = {
        {"Windows 7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
        {"Windows 8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
        {"Windows 8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
        {"Windows 10 and 11", {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
    };
    EXPECT_EQ(dwCount, 4u);
    for (const auto& s : systems)
    {
        EXPECT_TRUE(Holds(compatibility, s.id)) << s.system;
    }

    // Never asks for elevation.
    const std::vector<BYTE> runLevel = ctx.Query(RunlevelInformationInActivationContext);
    ASSERT_GE(runLevel.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION level;
    std::memcpy(&level, runLevel.data(), sizeof level);
    EXPECT_EQ(level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(level.UiAccess, 0u);
}

TEST_P(ProgramResourcesTest, ManifestNamesCommonControls6ForItsProcessor)
{
    const ResourceFile file(ProgramPath(GetParam()));
    ASSERT_TRUE(file.Loaded());
    const std::string manifest = file.Bytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    // Both the program's identity and the dependency name this build's
    // processor, and no other.
    const std::string arch = std::string("processorArchitecture=\"") + GetParam().arch + "\"";
    size_t nNamed = 0;
    for (size_t at = manifest.find("processorArchitecture="); at != std::string::npos;
         at = manifest.find("processorArchitecture=", at + 1))
    {
        ++nNamed;
        EXPECT_EQ(manifest.compare(at, arch.size(), arch), 0) << manifest.substr(at, 40);
    }
    EXPECT_EQ(nNamed, 2u);
}

// Windows picks 16 and 32 pixels at 100 %, 24 and 48 at 150 %, 32 and 64 at
// 200 %, and 256 for large views.
TEST_P(ProgramResourcesTest, IconHoldsTheSizesOfEachScale)
{
    const ResourceFile file(ProgramPath(GetParam()));
    ASSERT_TRUE(file.Loaded());
    const std::string group = file.Bytes(MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // A group icon: reserved, type, count, then 14-byte entries starting with
    // width and height, where 0 means 256.
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, sizeof count);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i)
    {
        const unsigned char* entry = reinterpret_cast<const unsigned char*>(group.data()) + 6 + 14 * i;
        EXPECT_EQ(entry[0], entry[1]); // square
        sizes.push_back(entry[0] == 0 ? 256 : entry[0]);
        WORD bitCount = 0;
        std::memcpy(&bitCount, entry + 6, sizeof bitCount);
        EXPECT_EQ(bitCount, 32) << sizes.back() << " pixels"; // with an alpha channel
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, ProgramResourcesTest, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<ProgramRow>& info) { return std::string(info.param.label); });

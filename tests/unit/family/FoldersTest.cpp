#include "family/Tollam.h"

#include "Scene.h"

#include <gtest/gtest.h>
#include <shlobj.h>

namespace
{

using scene::Exists;
using scene::Path;

std::wstring AppData()
{
    wchar_t path[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The folders of the default scheme under AppData. A test that may make them
// removes afterwards those it made (and only while they are empty).
struct DefaultFolders
{
    DefaultFolders()
    {
        for (const auto& folder : {maker, root, datas, guide})
        {
            if (!Exists(folder))
            {
                made.push_back(folder);
            }
        }
    }
    ~DefaultFolders()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
        {
            ::RemoveDirectoryW(it->c_str());
        }
    }

    const std::wstring maker = AppData() + L"\\Brennock";
    const std::wstring root = maker + L"\\Tollam";
    const std::wstring datas = root + L"\\Datas";
    const std::wstring guide = root + L"\\TvGuide";
    std::vector<std::wstring> made;
};

class FoldersTest : public testing::Test
{
protected:
    scene::FolderOverride m_override;
    TempDir m_dir;
    CTollam m_tollam;
};

// Without an override the folders lie in AppData\Brennock\Tollam, and each
// level is made on the way.
TEST_F(FoldersTest, DefaultSchemeMakesEveryLevelUnderAppData)
{
    const DefaultFolders folders;
    EXPECT_EQ(std::wstring(m_tollam.GetDatasFolder()), folders.datas);
    EXPECT_TRUE(Exists(folders.maker));
    EXPECT_TRUE(Exists(folders.root));
    EXPECT_TRUE(Exists(folders.datas));
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFolder()), folders.guide);
    EXPECT_TRUE(Exists(folders.guide));
    EXPECT_EQ(std::wstring(m_tollam.GetTvSearchFileName()), folders.datas + L"\\TvSearch.dat");
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideListFileName()), folders.datas + L"\\TvGuideList.dat");
}

// An override names the folder itself: no sub-folder is added to it, and only
// its last level is made.
TEST_F(FoldersTest, OverrideIsTakenUnchangedAndItsLastLevelMade)
{
    const std::wstring datas = Path(m_dir, L"my datas");
    m_override.Set(L"Datas", datas);
    EXPECT_EQ(std::wstring(m_tollam.GetDatasFolder()), datas);
    EXPECT_TRUE(Exists(datas));
    EXPECT_EQ(std::wstring(m_tollam.GetTvSearchFileName()), datas + L"\\TvSearch.dat");

    const std::wstring orphan = Path(m_dir, L"missing\\guide");
    m_override.Set(L"TvGuide", orphan);
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFolder()), orphan);
    EXPECT_FALSE(Exists(Path(m_dir, L"missing")));

    // A change takes effect at the next call.
    m_override.Set(L"TvGuide", Path(m_dir, L"guide"));
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFolder()), Path(m_dir, L"guide"));
    EXPECT_TRUE(Exists(Path(m_dir, L"guide")));
}

// Only a plain string counts; the value of another type is as if missing, and
// the default folder is used.
TEST_F(FoldersTest, OverrideOfAnotherTypeCountsAsMissing)
{
    const DefaultFolders folders;
    const std::wstring elsewhere = Path(m_dir, L"elsewhere");
    const DWORD types[] = {REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY};
    for (DWORD type : types)
    {
        SCOPED_TRACE(type);
        m_override.Set(L"Datas", elsewhere, type);
        EXPECT_EQ(std::wstring(m_tollam.GetDatasFolder()), folders.datas);
    }
    EXPECT_FALSE(Exists(elsewhere));
}

// The data need not end in a NUL; what follows a NUL inside it is not part of
// the path.
TEST_F(FoldersTest, OverrideIsCutAtItsFirstNul)
{
    const std::wstring datas = Path(m_dir, L"datas");
    std::wstring stored = datas + L'\0' + L"\\junk";
    scene::SetValue(scene::FolderOverride::kKey, L"Datas", REG_SZ, stored.data(),
                    static_cast<DWORD>(stored.size() * sizeof(wchar_t)));
    EXPECT_EQ(std::wstring(m_tollam.GetDatasFolder()), datas);

    // Without any terminator.
    scene::SetValue(scene::FolderOverride::kKey, L"Datas", REG_SZ, datas.data(),
                    static_cast<DWORD>(datas.size() * sizeof(wchar_t)));
    EXPECT_EQ(std::wstring(m_tollam.GetDatasFolder()), datas);
}

TEST_F(FoldersTest, StationListLiesBesideTheProgramWhateverTheOverride)
{
    const std::wstring expected = scene::ProgramFolder() + L"\\TvStation.dat";
    EXPECT_EQ(std::wstring(m_tollam.GetStationListFileName()), expected);
    m_override.Set(L"", Path(m_dir));
    m_override.Set(L"Datas", Path(m_dir));
    EXPECT_EQ(std::wstring(m_tollam.GetStationListFileName()), expected);
}

// The TV day runs from 05:00 to 04:59 of the next calendar day. The clock is
// fixed; local time is Japan's (no daylight saving).
class TvDayTest : public FoldersTest
{
protected:
    void SetUp() override { m_override.Set(L"TvGuide", Path(m_dir, L"TvGuide")); }
    void TearDown() override { CTime::ClearFixedCurrentTime(); }

    std::wstring GuideFile(const wchar_t* date) const { return Path(m_dir, L"TvGuide\\TvGuide") + date + L".csv"; }
};

TEST_F(TvDayTest, GetTvCuideTimeMovesFromTheCurrentTvDay)
{
    struct Case
    {
        int now[5]; // year, month, day, hour, minute
        int days;
        int expected[5];
    };
    const Case cases[] = {
        {{2024, 1, 15, 4, 59}, 0, {2024, 1, 14, 4, 59}}, {{2024, 1, 15, 5, 0}, 0, {2024, 1, 15, 5, 0}},
        {{2024, 1, 15, 10, 0}, 1, {2024, 1, 16, 10, 0}}, {{2024, 1, 15, 0, 0}, -1, {2024, 1, 13, 0, 0}},
        {{2024, 3, 1, 2, 30}, 0, {2024, 2, 29, 2, 30}},  {{2024, 12, 31, 23, 0}, 1, {2025, 1, 1, 23, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.now[0] << "-" << c.now[1] << "-" << c.now[2] << " " << c.now[3] << ":"
                                        << c.now[4] << " days " << c.days);
        CTime::SetFixedCurrentTime(CTime(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4], 0).GetTime());
        const CTime expected(c.expected[0], c.expected[1], c.expected[2], c.expected[3], c.expected[4], 0);
        EXPECT_EQ(m_tollam.GetTvCuideTime(c.days).GetTime(), expected.GetTime());
    }
}

TEST_F(TvDayTest, GuideFileOfATimeNamesItsTvDay)
{
    struct Case
    {
        int time[6];
        const wchar_t* date;
    };
    const Case cases[] = {
        {{2024, 3, 1, 2, 30, 0}, L"20240229"},    {{2024, 3, 1, 4, 59, 59}, L"20240229"},
        {{2024, 3, 1, 5, 0, 0}, L"20240301"},     {{2025, 1, 1, 0, 0, 0}, L"20241231"},
        {{2024, 1, 15, 23, 59, 59}, L"20240115"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.date)));
        const CTime time(c.time[0], c.time[1], c.time[2], c.time[3], c.time[4], c.time[5]);
        EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFileName(time)), GuideFile(c.date));
    }
    EXPECT_TRUE(Exists(Path(m_dir, L"TvGuide")));
    EXPECT_FALSE(Exists(GuideFile(L"20240229")));
}

TEST_F(TvDayTest, GuideFileOfADayOffsetCountsFromNow)
{
    CTime::SetFixedCurrentTime(CTime(2024, 3, 1, 2, 30, 0).GetTime());
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFileName(0)), GuideFile(L"20240229"));
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFileName(1)), GuideFile(L"20240301"));
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFileName(-1)), GuideFile(L"20240228"));

    CTime::SetFixedCurrentTime(CTime(2024, 3, 1, 5, 0, 0).GetTime());
    EXPECT_EQ(std::wstring(m_tollam.GetTvGuideFileName(0)), GuideFile(L"20240301"));
}

} // namespace

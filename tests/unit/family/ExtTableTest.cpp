#include "family/Tollam.h"

#include "Scene.h"

#include <gtest/gtest.h>

namespace
{

const std::wstring kTable = L"Software\\I-O DATA\\Kilimanjaro\\TvpAcs\\ExtTable";

// mAgicTV5's table is shared with mAgicTV5 itself: a test uses station names
// of its own (made unique per process) and removes exactly those entries, and
// the table's keys only if it made them.
class ExtTableTest : public testing::Test
{
protected:
    ExtTableTest() : m_missingKeys(scene::MissingKeys(kTable)) {}
    ~ExtTableTest() override
    {
        for (const auto& name : m_names)
        {
            scene::DeleteValue(kTable, name);
        }
        scene::RemoveEmptyKeys(m_missingKeys);
    }

    std::wstring Station(const std::wstring& name)
    {
        const std::wstring station = name + L" (Yorvane test " + std::to_wstring(::GetCurrentProcessId()) + L")";
        m_names.push_back(station);
        return station;
    }

    static scene::Value Stored(const std::wstring& station) { return scene::GetValue(kTable, station); }

    static DWORD Read(const std::wstring& station)
    {
        DWORD value = 0xFFFFFFFF;
        EXPECT_TRUE(GetExtTableValue(station.c_str(), &value));
        return value;
    }

    std::vector<std::wstring> m_missingKeys;
    std::vector<std::wstring> m_names;
    CTollam m_tollam;
};

TEST_F(ExtTableTest, PresetIsWrittenOnlyWhenItChanges)
{
    const std::wstring station = Station(L"テレビ東京");
    EXPECT_TRUE(m_tollam.SetExternalPreset(station.c_str(), 0x0101));
    EXPECT_TRUE(scene::KeyExists(kTable));
    const scene::Value value = Stored(station);
    ASSERT_TRUE(value.present);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(Read(station), 0x0101u);

    EXPECT_FALSE(m_tollam.SetExternalPreset(station.c_str(), 0x0101));
    EXPECT_TRUE(m_tollam.SetExternalPreset(station.c_str(), 0x0102));
    EXPECT_EQ(Read(station), 0x0102u);

    // All bits set is the mark of a missing entry, so it counts as stored.
    const std::wstring fresh = Station(L"NHK");
    EXPECT_FALSE(m_tollam.SetExternalPreset(fresh.c_str(), 0xFFFFFFFF));
    EXPECT_FALSE(Stored(fresh).present);
}

// Only a four-byte REG_DWORD is an entry; anything else leaves the caller's
// word as it was.
TEST_F(ExtTableTest, OnlyADwordEntryIsRead)
{
    const std::wstring station = Station(L"TBS");
    const DWORD dword = 0x0203;
    const unsigned long long qword = 0x0203;
    const WORD shortWord = 0x0203;
    const std::wstring text = L"515";
    struct Case
    {
        DWORD type;
        const void* data;
        DWORD size;
        DWORD expected;
    };
    const Case cases[] = {
        {REG_DWORD, &dword, sizeof(dword), 0x0203},
        {REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), 0xFFFFFFFF},
        {REG_BINARY, &dword, sizeof(dword), 0xFFFFFFFF},
        {REG_QWORD, &qword, sizeof(qword), 0xFFFFFFFF},
        {REG_DWORD, &shortWord, sizeof(shortWord), 0xFFFFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " size " << c.size);
        scene::SetValue(kTable, station, c.type, c.data, c.size);
        EXPECT_EQ(Read(station), c.expected);
    }
    scene::DeleteValue(kTable, station);
    EXPECT_EQ(Read(station), 0xFFFFFFFFu);
}

TEST_F(ExtTableTest, EntryOfAnotherTypeIsReplacedByADword)
{
    const std::wstring station = Station(L"フジテレビ");
    scene::SetText(kTable, station, L"258");
    EXPECT_TRUE(m_tollam.SetExternalPreset(station.c_str(), 0x0102));
    const scene::Value value = Stored(station);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(Read(station), 0x0102u);
}

// An empty station name would name the table key's default value: nothing is
// written for it.
TEST_F(ExtTableTest, EmptyStationIsRefused)
{
    const bool bHadDefault = Stored(L"").present;
    EXPECT_FALSE(m_tollam.SetExternalPreset(L"", 0x0101));
    EXPECT_FALSE(SetExtTableValue(L"", 0x0102));
    EXPECT_FALSE(SetExtTableValue(nullptr, 0x0103));
    const bool bHasDefault = Stored(L"").present;
    if (!bHadDefault && bHasDefault)
    {
        scene::DeleteValue(kTable, L"");
    }
    EXPECT_EQ(bHasDefault, bHadDefault);
}

// Names are compared without regard to letter case; any other difference is
// another entry.
TEST_F(ExtTableTest, NamesDifferingOnlyInCaseAreOneEntry)
{
    const std::wstring lower = Station(L"abc");
    const std::wstring upper = Station(L"ABC");
    const std::wstring blank = Station(L" abc");
    const std::wstring wide = Station(L"ａｂｃ");

    EXPECT_TRUE(SetExtTableValue(lower.c_str(), 5));
    EXPECT_FALSE(m_tollam.SetExternalPreset(upper.c_str(), 5));
    EXPECT_EQ(Read(upper), 5u);

    EXPECT_EQ(Read(blank), 0xFFFFFFFFu);
    EXPECT_EQ(Read(wide), 0xFFFFFFFFu);
    EXPECT_TRUE(m_tollam.SetExternalPreset(blank.c_str(), 6));
    EXPECT_TRUE(m_tollam.SetExternalPreset(wide.c_str(), 7));
    EXPECT_EQ(Read(lower), 5u);
    EXPECT_EQ(Read(blank), 6u);
    EXPECT_EQ(Read(wide), 7u);
}

} // namespace

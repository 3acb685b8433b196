// CmAgicTV's external inputs, the station preset table and the inputs' names,
// through the stand-in.
#include "ReserveScene.h"

#include <cstring>

namespace
{

// Checks the answers CmAgicTV gives about area codes, inputs, station presets and input names,
// both closed and opened. Each test starts from the state SetUp writes, adds the presets it needs,
// and compares result codes together with the output arguments. Output records are mostly
// prefilled with a byte pattern, so a call that should fail can also be shown to have written
// nothing.
class InputsTest : public ReserveScene
{
protected:
    void SetUp() override
    {
        ReserveScene::SetUp();
        // Input n carries channel 0x0100 + n, so a preset of 0x0102 leads to channel number 2; the
        // station tests rely on this pairing.
        standin::State state =
            Scene({Input(1, 0x0101, "外部入力1"), Input(2, 0x0102, "外部入力2"), Input(3, 0x0103, "外部入力3")});
        state.nArea = 27;
        state.nAreaSecond = 5;
        WriteState(state);
    }

    // A record whose every byte is 0xCC: what "unchanged" is checked against.
    static tagTVCHANNELINFO Untouched()
    {
        tagTVCHANNELINFO info;
        std::memset(&info, 0xCC, sizeof info);
        return info;
    }
    static bool IsUntouched(const tagTVCHANNELINFO& info)
    {
        // Comparing whole records also catches a write to a field that no test names.
        const tagTVCHANNELINFO untouched = Untouched();
        return std::memcmp(&info, &untouched, sizeof info) == 0;
    }
};

TEST_F(InputsTest, AreaCode)
{
    CmAgicTV tv;
    int nSecond = -7;
    EXPECT_EQ(tv.GetAreaCode(&nSecond), 40); // not open
    EXPECT_EQ(nSecond, -7);

    ASSERT_TRUE(tv.Open(nullptr, 0));
    EXPECT_EQ(tv.GetAreaCode(&nSecond), 27);
    EXPECT_EQ(nSecond, 5);
    EXPECT_EQ(tv.GetAreaCode(nullptr), 27);

    standin::State state = ReadState();
    // Added while the object is open: the same connection must report the failure as 13, distinct
    // from 40 for a closed object, and leave the second code alone.
    state.switches.failing.push_back({"_TVP_GetAreaCode@12", 3});
    WriteState(state);
    nSecond = -7;
    EXPECT_EQ(tv.GetAreaCode(&nSecond), 13);
    EXPECT_EQ(nSecond, -7);
}

TEST_F(InputsTest, CountsPresets)
{
    CmAgicTV tv;
    EXPECT_EQ(tv.GetNumOfExternalPreset(), -1); // not open
    ASSERT_TRUE(tv.Open(nullptr, 0));
    // The table may already hold entries, so only the increase is checked: three values are
    // written, two count.
    const int nBefore = tv.GetNumOfExternalPreset();
    ASSERT_GE(nBefore, 0);
    SetPreset(L"読み側テスト局1", 0x0101);
    SetPreset(L"読み側テスト局2", 0x0102);
    SetPresetString(L"読み側テスト局3", L"no entry"); // not a REG_DWORD
    EXPECT_EQ(tv.GetNumOfExternalPreset(), nBefore + 2);
}

TEST_F(InputsTest, WalksEveryInputInOrder)
{
    CmAgicTV tv;
    DWORD dwPosition = 0;
    tagTVCHANNELINFO info = Untouched();
    EXPECT_FALSE(CmAgicTVTestAccess::FirstInput(tv, &dwPosition, &info)); // not open
    EXPECT_TRUE(IsUntouched(info));

    ASSERT_TRUE(tv.Open(nullptr, 0));
    std::vector<int> channels;
    // The position set by the first call is carried into each following one. The record is reused,
    // so its number is saved before the next read.
    for (bool bRead = CmAgicTVTestAccess::FirstInput(tv, &dwPosition, &info); bRead;
         bRead = CmAgicTVTestAccess::NextInput(tv, &dwPosition, &info))
    {
        channels.push_back(info.wChannelNo);
    }
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 3}));
}

TEST_F(InputsTest, FindsTheInputOfAStation)
{
    const std::wstring strFits(126, L'a');    // 127 bytes with the terminator
    const std::wstring strTooLong(127, L'b'); // 128: looked up as an empty name
    SetPreset(L"読み側テスト局A", 0x0102);
    SetPreset(L"読み側テスト局C", 0x0999); // no input carries it
    SetPreset(strFits, 0x0103);
    SetPreset(strTooLong, 0x0103);

    struct Case
    {
        std::wstring station;
        int result;
        int channelNo; // of the input written into the record
    };
    const Case cases[] = {
        {L"読み側テスト局A", 0, 2},
        {L"読み側テスト局B", 1, 1}, // not in the table: the first input
        {L"読み側テスト局C", 3, 1}, // no input carries it: the first input
        {strFits, 0, 3},
        {strTooLong, 1, 1},
        {L"", 1, 1},
    };
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.station.size() << " characters");
        tagTVCHANNELINFO info = Untouched();
        EXPECT_EQ(CmAgicTVTestAccess::FindPreset(tv, c.station.c_str(), &info), c.result);
        EXPECT_EQ(info.wChannelNo, c.channelNo);
        EXPECT_EQ(info.dwChannel, 0x0100u + c.channelNo);
    }
}

// The inputs list ends at any answer but 0, and a busy mAgicTV5 answers so
// in the middle of it: a walk cut short must not pass for "no input carries
// the preset", which would book the first input and record it as the
// station's. Only a list two walks agree on counts; none at all writes
// nothing.
TEST_F(InputsTest, StationsInputComesOnlyFromATrustedInputsList)
{
    SetPreset(L"読み側テスト局A", 0x0102);
    struct Case
    {
        const char* name;
        Switch busy;
        int result;
    };
    const Case cases[] = {
        {"the first walk's first call busy", FailInputsNext(1), 0},
        {"two walks busy at once", FailInputsNext(2), 0},
        {"every first call busy", Fail("_TVP_GetFirstExternalInfo@12", 18), 4},
        {"every next call busy", Fail("_TVP_GetNextExternalInfo@12", 18), 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteState(Switched(
            Scene({Input(1, 0x0101, "外部入力1"), Input(2, 0x0102, "外部入力2"), Input(3, 0x0103, "外部入力3")}),
            {c.busy}));
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        tagTVCHANNELINFO info = Untouched();
        EXPECT_EQ(CmAgicTVTestAccess::FindPreset(tv, L"読み側テスト局A", &info), c.result);
        if (c.result == 0)
        {
            EXPECT_EQ(info.dwChannel, 0x0102u);
        }
        else
        {
            EXPECT_TRUE(IsUntouched(info));
            EXPECT_FALSE(tv.StationInputKnown());
        }
    }

    // Busy answers at random, anywhere in the walks: the station's own input
    // or nothing, never another one.
    for (DWORD dwSeed = 1; dwSeed <= 8; ++dwSeed)
    {
        SCOPED_TRACE(dwSeed);
        WriteState(Switched(
            Scene({Input(1, 0x0101, "外部入力1"), Input(2, 0x0102, "外部入力2"), Input(3, 0x0103, "外部入力3")}),
            {FailInputsOneIn(3, dwSeed)}));
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        tagTVCHANNELINFO info = Untouched();
        const int nResult = CmAgicTVTestAccess::FindPreset(tv, L"読み側テスト局A", &info);
        EXPECT_TRUE(nResult == 0 ? info.dwChannel == 0x0102u : nResult == 4 && IsUntouched(info)) << nResult;
    }
}

TEST_F(InputsTest, ClosedObjectFindsNothingAndChangesNothing)
{
    SetPreset(L"読み側テスト局A", 0x0102);
    CmAgicTV tv;
    tagTVCHANNELINFO info = Untouched();
    // The preset exists, so 2 comes from the closed object and not from an unknown station, which
    // would give 1.
    EXPECT_EQ(CmAgicTVTestAccess::FindPreset(tv, L"読み側テスト局A", &info), 2);
    EXPECT_TRUE(IsUntouched(info));
    CString strStation(L"前の局");
    EXPECT_EQ(CmAgicTVTestAccess::ExternalPreset(tv, 0, strStation, &info), 2);
    EXPECT_EQ(strStation, L"前の局");
    EXPECT_TRUE(IsUntouched(info));
}

TEST_F(InputsTest, PresetByIndexGivesItsStationAndInput)
{
    SetPreset(L"読み側テスト局A", 0x0102);
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    const int nCount = tv.GetNumOfExternalPreset();
    bool bFound = false;
    // The position of an entry is not assumed: the station is searched for by name, and results of
    // other entries are ignored.
    for (int i = 0; i < nCount; ++i)
    {
        CString strStation;
        tagTVCHANNELINFO info = Untouched();
        const int nResult = CmAgicTVTestAccess::ExternalPreset(tv, static_cast<DWORD>(i), strStation, &info);
        if (strStation == L"読み側テスト局A")
        {
            bFound = true;
            EXPECT_EQ(nResult, 0);
            EXPECT_EQ(info.wChannelNo, 2);
        }
    }
    EXPECT_TRUE(bFound);

    // Past the last entry: the library refuses, and the station stays.
    CString strStation(L"前の局");
    tagTVCHANNELINFO info = Untouched();
    // Valid indexes run from 0 to nCount - 1, so nCount is the first one refused.
    EXPECT_EQ(CmAgicTVTestAccess::ExternalPreset(tv, static_cast<DWORD>(nCount), strStation, &info), 3);
    EXPECT_EQ(strStation, L"前の局");
    EXPECT_TRUE(IsUntouched(info));
}

TEST_F(InputsTest, ChannelNameFitsIn127WideCharacters)
{
    struct Case
    {
        std::string name; // bytes in the ANSI code page
        std::wstring expected;
    };
    const Case cases[] = {
        {"\x8A\x4F\x95\x94\x93\xFC\x97\xCD\x31", L"外部入力1"}, // Shift_JIS
        {std::string(126, 'x'), std::wstring(126, L'x')},
        {std::string(127, 'x'), L""}, // 128 wide characters with the terminator
        {std::string(128, 'x'), L""}, // no terminator within the array
    };
    // Never opened: converting a name needs no connection.
    CmAgicTV tv;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.size());
        // Zeroed rather than filled with 0xCC, because the copy below brings no terminator and
        // shorter names rely on the zeros after them.
        tagTVCHANNELINFO info = {};
        std::memcpy(info.szName, c.name.data(), c.name.size());
        // Nonzero bytes here make a read past the 128-byte name pick up extra characters instead
        // of stopping at a chance zero.
        info.dwReserved3 = 0x41414141; // "AAAA" right after the array
        EXPECT_EQ(CmAgicTVTestAccess::ChannelName(tv, &info), c.expected.c_str());
    }
}

} // namespace

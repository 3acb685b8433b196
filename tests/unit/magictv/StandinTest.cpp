// The mAgicTV5 stand-in itself, called through its exported entry points: the
// default scene, a scene read back from the state file, the preset table in
// the registry, the stored reservations and a state file it cannot read.
#include "StandinScene.h"

#include "magictv/VendorApi.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

namespace
{

class StandinTest : public StandinScene
{
protected:
    void TearDown() override
    {
        if (m_tvmCtl)
        {
            Entry<tv::TvmClose>(m_tvmCtl)(m_hTvm, 0);
        }
        if (m_tvpAcs)
        {
            Entry<tv::TvpClose>(m_tvpAcs)(&m_hTvp);
        }
        m_tvmCtl.reset();
        m_tvpAcs.reset();
        StandinScene::TearDown();
    }

    // Loads TvpAcs.dll and opens a TVP connection.
    void OpenTvp()
    {
        m_tvpAcs = LoadStandin(L"TvpAcs.dll");
        ASSERT_NE(m_tvpAcs.get(), nullptr);
        ASSERT_EQ(Entry<tv::TvpOpen>(m_tvpAcs)(&m_hTvp, 0), 0u);
    }
    void OpenTvm()
    {
        m_tvmCtl = LoadStandin(L"TvmCtl.dll");
        ASSERT_NE(m_tvmCtl.get(), nullptr);
        ASSERT_EQ(Entry<tv::TvmOpen>(m_tvmCtl)(&m_hTvm, nullptr), 0u);
    }
    template <typename E> typename E::Fn* Tvp() { return Entry<E>(m_tvpAcs); }
    template <typename E> typename E::Fn* Tvm() { return Entry<E>(m_tvmCtl); }

    std::vector<tagTVCHANNELINFO> ExternalInputs()
    {
        std::vector<tagTVCHANNELINFO> inputs;
        DWORD position = 0;
        tagTVCHANNELINFO info;
        for (DWORD result = Tvp<tv::TvpGetFirstExternalInfo>()(m_hTvp, &position, &info); result == 0;
             result = Tvp<tv::TvpGetNextExternalInfo>()(m_hTvp, &position, &info))
        {
            inputs.push_back(info);
        }
        return inputs;
    }
    std::vector<tagTVMRESERVEINFO> Reservations() { return ListReservations(m_tvmCtl, m_hTvm); }

    Library m_tvpAcs;
    Library m_tvmCtl;
    DWORD m_hTvp = 0;
    DWORD m_hTvm = 0;
};

// Shift_JIS bytes of the names used below.
const char kInput1[] = "\x8A\x4F\x95\x94\x93\xFC\x97\xCD"
                       "1"; // 外部入力1
const char kInput2[] = "\x8A\x4F\x95\x94\x93\xFC\x97\xCD"
                       "2";                                     // 外部入力2
const char kTestStation[] = "\x83\x65\x83\x58\x83\x67\x8B\xC7"; // テスト局
const char kSougou[] = "\x91\x8D\x8D\x87";                      // 総合

TEST_F(StandinTest, WritesAndServesTheDefaultSceneWhenThereIsNoStateFile)
{
    ASSERT_FALSE(StateExists());
    OpenTvp();
    EXPECT_TRUE(StateExists());

    std::vector<tagTVCHANNELINFO> inputs = ExternalInputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].wChannelNo, 1);
    EXPECT_EQ(inputs[0].dwChannel, 0x0101u);
    EXPECT_STREQ(inputs[0].szName, kInput1);
    EXPECT_EQ(inputs[1].wChannelNo, 2);
    EXPECT_EQ(inputs[1].dwChannel, 0x0102u);
    EXPECT_STREQ(inputs[1].szName, kInput2);

    int count = -1;
    EXPECT_EQ(Tvp<tv::TvpGetNumofEnableExternalInputs>()(m_hTvp, &count), 0u);
    EXPECT_EQ(count, 2);
    int area = 0;
    int second = -1;
    EXPECT_EQ(Tvp<tv::TvpGetAreaCode>()(m_hTvp, &area, &second), 0u);
    EXPECT_EQ(area, 13);
    EXPECT_EQ(second, 0);

    OpenTvm();
    EXPECT_TRUE(Reservations().empty());

    // The file written holds the scene.
    const standin::State state = ReadState();
    EXPECT_EQ(state.nArea, 13);
    ASSERT_EQ(state.inputs.size(), 2u);
    EXPECT_EQ(state.inputs[0].channel.strName, L"外部入力1");
    EXPECT_EQ(state.inputs[1].channel.dwChannel, 0x0102u);
}

TEST_F(StandinTest, ServesTheSceneOfTheStateFile)
{
    WriteStateText(StateText({
        "# a test's scene",
        "area = 27",
        "area-second = -3",
        "[input]",
        "channel-no = 5",
        "channel = 0x0A05",
        "name = \"\xE7\xB7\x8F\xE5\x90\x88\"", // 総合
        "reserved1 = 0x1234",
        "reserved3 = 4000000000",
        "reserved4 = 7",
        "reserved5 = 65535",
        "[input]",
        "channel-no = 6",
        "channel = 0x0A06",
        "usable = no",
        "[input]",
        "channel-no = 7",
        "channel = 0x0A07",
        "name = plain",
    }));
    OpenTvp();

    std::vector<tagTVCHANNELINFO> inputs = ExternalInputs();
    ASSERT_EQ(inputs.size(), 3u); // the unusable input is listed too
    EXPECT_EQ(inputs[0].wReserved1, 0x1234);
    EXPECT_EQ(inputs[0].wChannelNo, 5);
    EXPECT_EQ(inputs[0].dwChannel, 0x0A05u);
    EXPECT_STREQ(inputs[0].szName, kSougou);
    EXPECT_EQ(inputs[0].dwReserved3, 4000000000u);
    EXPECT_EQ(inputs[0].wReserved4, 7);
    EXPECT_EQ(inputs[0].wReserved5, 65535);
    EXPECT_EQ(inputs[1].dwChannel, 0x0A06u);
    EXPECT_STREQ(inputs[1].szName, "");
    EXPECT_STREQ(inputs[2].szName, "plain");

    int count = -1;
    Tvp<tv::TvpGetNumofEnableExternalInputs>()(m_hTvp, &count);
    EXPECT_EQ(count, 2);
    int area = 0;
    int second = 0;
    EXPECT_EQ(Tvp<tv::TvpGetAreaCode>()(m_hTvp, &area, &second), 0u);
    EXPECT_EQ(area, 27);
    EXPECT_EQ(second, -3);

    // A position past the last input gives no more.
    DWORD position = 3;
    tagTVCHANNELINFO info;
    EXPECT_NE(Tvp<tv::TvpGetNextExternalInfo>()(m_hTvp, &position, &info), 0u);
}

TEST_F(StandinTest, AnswersPresetsFromTheRegistryTable)
{
    SetPreset(L"テスト局", 0x0101);
    SetPreset(L"NHK総合", 0x0102);
    SetPresetString(L"文字局", L"0x0103"); // another type: no entry
    OpenTvp();

    struct Case
    {
        std::string station;
        DWORD result;
        DWORD channel;
    };
    const Case cases[] = {
        {kTestStation, 0, 0x0101},
        {std::string("NHK") + kSougou, 0, 0x0102},
        {std::string("nhk") + kSougou, 0, 0x0102},   // the registry ignores letter case in names
        {"\x95\xB6\x8E\x9A\x8B\xC7", 5, 0xFFFFFFFF}, // 文字局, a string value
        {std::string(" ") + kTestStation, 5, 0xFFFFFFFF},
        {"", 5, 0xFFFFFFFF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.station);
        DWORD channel = 0xFFFFFFFF;
        EXPECT_EQ(Tvp<tv::TvpGetExternalPreset>()(m_hTvp, c.station.c_str(), &channel), c.result);
        EXPECT_EQ(channel, c.channel);
    }

    // Entries by index: the two of this test among whatever the table held.
    int count = -1;
    EXPECT_EQ(Tvp<tv::TvpGetNumOfExternalPreset>()(m_hTvp, &count), 0u);
    ASSERT_GE(count, 2);
    int found = 0;
    for (int i = 0; i < count; ++i)
    {
        char name[131] = {};
        DWORD value = 0;
        ASSERT_EQ(Tvp<tv::TvpGetExternalPresetFromIndex>()(m_hTvp, static_cast<DWORD>(i), name, &value), 0u);
        if (std::strcmp(name, kTestStation) == 0)
        {
            EXPECT_EQ(value, 0x0101u);
            ++found;
        }
        else if (std::string(name) == std::string("NHK") + kSougou)
        {
            EXPECT_EQ(value, 0x0102u);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
    char name[131];
    DWORD value;
    EXPECT_NE(Tvp<tv::TvpGetExternalPresetFromIndex>()(m_hTvp, static_cast<DWORD>(count), name, &value), 0u);
}

TEST_F(StandinTest, CountsOnlyDwordEntriesOfThePresetTable)
{
    OpenTvp();
    int before = -1;
    ASSERT_EQ(Tvp<tv::TvpGetNumOfExternalPreset>()(m_hTvp, &before), 0u);
    SetPreset(L"テスト局", 0x0101);
    SetPreset(L"NHK総合", 0x0102);
    SetPresetString(L"文字局", L"text");
    int after = -1;
    ASSERT_EQ(Tvp<tv::TvpGetNumOfExternalPreset>()(m_hTvp, &after), 0u);
    EXPECT_EQ(after, before + 2);
}

const std::string kTwoReservations = StateText({
    "next-id = 3",
    "[reservation]",
    "id = 12",
    "channel-no = 2",
    "channel = 0x0102",
    "start = 2009-04-05 21:00",
    "end = 2009-04-05 22:00",
    "title = second",
    "[reservation]",
    "id = 7",
    "reserved = 99",
    "channel-no = 1",
    "channel = 0x0101",
    "channel-name = \"\xE5\xA4\x96\xE9\x83\xA8\xE5\x85\xA5\xE5\x8A\x9B" // 外部入力
    "1\"",
    "channel-reserved1 = 1",
    "channel-reserved3 = 3",
    "channel-reserved4 = 4",
    "channel-reserved5 = 5",
    "start = 2010-01-01 09:05:30.250 dow 5",
    "end = 2010-01-01 10:00:00",
    "mode = 2",
    "title = \"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE5\xB1\x80\"", // テスト局
    "description = \"line one\\nline \\\"two\\\"\\x01\"",
    "weekdays = 0x12",
    "until = 2010-04-11",
    "reserved1 = 11",
    "option = 1",
    "genre = 44",
    "reserved2 = 22",
});

TEST_F(StandinTest, ListsReservationsWithEveryFieldInTheOrderOfTheirIds)
{
    WriteStateText(kTwoReservations);
    OpenTvm();
    std::vector<tagTVMRESERVEINFO> reservations = Reservations();
    ASSERT_EQ(reservations.size(), 2u);
    EXPECT_EQ(reservations[1].dwReserveID, 12u);
    EXPECT_STREQ(reservations[1].szTitle, "second");

    const tagTVMRESERVEINFO& r = reservations[0];
    EXPECT_EQ(r.dwReserveID, 7u);
    EXPECT_EQ(r.dwReserved, 99u);
    EXPECT_EQ(r.ChannelInfo.wReserved1, 1);
    EXPECT_EQ(r.ChannelInfo.wChannelNo, 1);
    EXPECT_EQ(r.ChannelInfo.dwChannel, 0x0101u);
    EXPECT_STREQ(r.ChannelInfo.szName, kInput1);
    EXPECT_EQ(r.ChannelInfo.dwReserved3, 3u);
    EXPECT_EQ(r.ChannelInfo.wReserved4, 4);
    EXPECT_EQ(r.ChannelInfo.wReserved5, 5);
    const SYSTEMTIME start = {2010, 1, 5, 1, 9, 5, 30, 250};
    EXPECT_EQ(std::memcmp(&r.stStart, &start, sizeof start), 0);
    const SYSTEMTIME end = {2010, 1, 0, 1, 10, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&r.stEnd, &end, sizeof end), 0);
    EXPECT_EQ(r.dwMode, 2u);
    EXPECT_STREQ(r.szTitle, kTestStation);
    EXPECT_STREQ(r.szDescription, "line one\nline \"two\"\x01");
    EXPECT_EQ(r.dwContinue, 0x0B042812u); // Monday and Thursday until 2010-04-11
    EXPECT_EQ(r.bReserved1, 11);
    EXPECT_EQ(r.bOption, 1);
    EXPECT_EQ(r.bGenre, 44);
    EXPECT_EQ(r.bReserved2, 22);
}

TEST_F(StandinTest, ModifyingAReservationKeepsEveryFieldThroughTheFile)
{
    WriteStateText(kTwoReservations);
    OpenTvm();
    std::vector<tagTVMRESERVEINFO> before = Reservations();
    ASSERT_EQ(before.size(), 2u);

    // Handing a reservation back unchanged rewrites the file, and the file
    // gives back the very same bytes.
    tagTVMRESERVEINFO record = before[0];
    ASSERT_EQ(Tvm<tv::TvmModifyReservation>()(m_hTvm, 7, &record), 0u);
    std::vector<tagTVMRESERVEINFO> after = Reservations();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(std::memcmp(&after[0], &before[0], sizeof record), 0);

    std::strcpy(record.szTitle, "changed");
    record.stStart.wHour = 23;
    ASSERT_EQ(Tvm<tv::TvmModifyRunningReservation>()(m_hTvm, 1, 7, &record), 0u);
    after = Reservations();
    EXPECT_STREQ(after[0].szTitle, "changed");
    EXPECT_EQ(after[0].stStart.wHour, 23);
    EXPECT_EQ(SavedReservation(7).strTitle, L"changed");

    // A record whose title has no terminator is refused and changes nothing.
    std::memset(record.szTitle, 'x', sizeof record.szTitle);
    EXPECT_NE(Tvm<tv::TvmModifyReservation>()(m_hTvm, 7, &record), 0u);
    EXPECT_STREQ(Reservations()[0].szTitle, "changed");

    EXPECT_NE(Tvm<tv::TvmModifyReservation>()(m_hTvm, 8, &record), 0u); // no such reservation
}

TEST_F(StandinTest, StopsAndDeletesStoredReservations)
{
    WriteStateText(kTwoReservations);
    OpenTvm();
    EXPECT_EQ(Tvm<tv::TvmStopReservation>()(m_hTvm, 0, 12), 0u);
    EXPECT_NE(Tvm<tv::TvmStopReservation>()(m_hTvm, 0, 13), 0u);
    EXPECT_EQ(Reservations().size(), 2u); // stopping keeps the reservation

    EXPECT_EQ(Tvm<tv::TvmDeleteReservation>()(m_hTvm, 12), 0u);
    EXPECT_NE(Tvm<tv::TvmDeleteReservation>()(m_hTvm, 12), 0u);
    std::vector<tagTVMRESERVEINFO> left = Reservations();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].dwReserveID, 7u);
    standin::State state = ReadState();
    EXPECT_EQ(standin::FindReservation(state, 12), nullptr);
}

TEST_F(StandinTest, RefusesCallsOnConnectionsThatAreNotOpen)
{
    OpenTvp();
    OpenTvm();
    int count = 0;
    EXPECT_EQ(Tvp<tv::TvpGetNumofEnableExternalInputs>()(m_hTvp + 1, &count), 2u);
    DWORD position = 0;
    tagTVMRESERVEINFO record;
    EXPECT_EQ(Tvm<tv::TvmGetFirstReservation>()(0, &position, &record), 2u);
}

// Sets the last-write time of the state file.
void SetStateWriteTime(const std::wstring& folder, FILETIME time)
{
    HANDLE hFile = ::CreateFileW((folder + L"\\state.txt").c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(hFile, nullptr, nullptr, &time));
    ::CloseHandle(hFile);
}

// The stand-in keeps the scene it parsed from call to call, yet every call
// answers the file as it stands. Two rewrites of the same length within the
// resolution of the file's time (two seconds on FAT, a timer tick on NTFS)
// leave size and time alike: the second is set to the first one's time here.
// The first is dated a few seconds ahead, so that the call reads it within
// that resolution however slow the machine is.
TEST_F(StandinTest, EveryRewriteOfTheStateFileIsSeenAtTheNextCall)
{
    const auto area = [this]
    {
        int nArea = 0;
        int nSecond = 0;
        EXPECT_EQ(Tvp<tv::TvpGetAreaCode>()(m_hTvp, &nArea, &nSecond), 0u);
        return nArea;
    };
    WriteStateText(StateText({"area = 11"}));
    OpenTvp();
    ULARGE_INTEGER ahead;
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    ahead.LowPart = now.dwLowDateTime;
    ahead.HighPart = now.dwHighDateTime;
    ahead.QuadPart += 5ULL * 10000000ULL;
    const FILETIME first = {ahead.LowPart, ahead.HighPart};
    SetStateWriteTime(m_strFolder, first);
    EXPECT_EQ(area(), 11);
    WriteStateText(StateText({"area = 12"}));
    SetStateWriteTime(m_strFolder, first);
    EXPECT_EQ(area(), 12);

    // A file last written a minute ago: its time tells the next rewrite.
    ULARGE_INTEGER back;
    back.LowPart = first.dwLowDateTime;
    back.HighPart = first.dwHighDateTime;
    back.QuadPart -= 60ULL * 10000000ULL;
    SetStateWriteTime(m_strFolder, FILETIME{back.LowPart, back.HighPart});
    EXPECT_EQ(area(), 12);
    EXPECT_EQ(area(), 12);
    WriteStateText(StateText({"area = 13"}));
    EXPECT_EQ(area(), 13);

    // A file the other library saved, and a test's rewrite of the same length
    // right after that, are seen by both libraries.
    WriteStateText(kTwoReservations);
    OpenTvm();
    EXPECT_EQ(Tvm<tv::TvmDeleteReservation>()(m_hTvm, 12), 0u);
    std::string saved = ReadStateText();
    const size_t at = saved.find("area = 13");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(area(), 13);
    WriteStateText(saved.replace(at, 9, "area = 15"));
    EXPECT_EQ(area(), 15);
    EXPECT_EQ(Reservations().size(), 1u);
    EXPECT_EQ(Tvm<tv::TvmDeleteReservation>()(m_hTvm, 7), 0u);
    EXPECT_EQ(area(), 15);
    EXPECT_TRUE(Reservations().empty());
}

// Two processes that change the scene at the same time each work on the
// scene they keep: a change is made on what the file holds when it is saved,
// so neither undoes the other's. A second copy of the library under another
// name keeps a scene of its own, as another process would.
TEST_F(StandinTest, ChangesFromTwoProcessesAtOnceAreAllKept)
{
    const DWORD kEach = 40;
    standin::State scene;
    scene.dwNextID = 100;
    for (DWORD id = 1; id <= 2 * kEach; ++id)
    {
        standin::Reservation r;
        r.dwReserveID = id;
        r.channel.wChannelNo = 1;
        r.channel.dwChannel = 0x0101;
        r.stStart = {2030, 1, 0, 1, 10, 0, 0, 0};
        r.stEnd = {2030, 1, 0, 1, 11, 0, 0, 0};
        scene.reservations.push_back(r);
    }
    WriteState(scene);
    OpenTvm();
    const std::wstring twinPath = m_strFolder + L"\\TvmCtlTwin.dll";
    wchar_t original[MAX_PATH];
    ASSERT_NE(::GetModuleFileNameW(m_tvmCtl.get(), original, MAX_PATH), 0u);
    ASSERT_TRUE(::CopyFileW(original, twinPath.c_str(), FALSE));
    {
        const Library twin = LoadStandin(twinPath.c_str());
        ASSERT_NE(twin.get(), nullptr);
        DWORD hTwin = 0;
        ASSERT_EQ(Entry<tv::TvmOpen>(twin)(&hTwin, nullptr), 0u);
        ASSERT_EQ(ListReservations(twin, hTwin).size(), 2 * kEach);
        ASSERT_EQ(Reservations().size(), 2 * kEach);

        // Each deletes every other reservation, the two at once.
        struct Side
        {
            tv::TvmDeleteReservation::Fn* pfnDelete;
            DWORD hTvm;
            DWORD dwFirst;
            DWORD dwFailures;
        };
        Side sides[2] = {{Tvm<tv::TvmDeleteReservation>(), m_hTvm, 1, 0},
                         {Entry<tv::TvmDeleteReservation>(twin), hTwin, 2, 0}};
        const auto run = [](Side& side)
        {
            for (DWORD id = side.dwFirst; id <= 2 * kEach; id += 2)
            {
                if (side.pfnDelete(side.hTvm, id) != 0)
                {
                    ++side.dwFailures;
                }
            }
        };
        std::thread other(run, std::ref(sides[1]));
        run(sides[0]);
        other.join();
        EXPECT_EQ(sides[0].dwFailures, 0u);
        EXPECT_EQ(sides[1].dwFailures, 0u);
        EXPECT_TRUE(ListReservations(twin, hTwin).empty());
        Entry<tv::TvmClose>(twin)(hTwin, 0);
    }
    EXPECT_TRUE(Reservations().empty());
    EXPECT_TRUE(ReadState().reservations.empty());
    ::DeleteFileW(twinPath.c_str());
}

// A state file the stand-in cannot read is reported and left as it is: every
// call fails, and nothing overwrites the test's file with a default scene.
TEST_F(StandinTest, LeavesAnInvalidStateFileAloneAndFails)
{
    const char* const invalid[] = {
        "area = thirteen",
        "colour = blue",
        "[reservation]\nstart = 2009-04-05 21:00",      // no id
        "[reservation]\nid = 4\n[reservation]\nid = 4", // the same id twice
        "[input]\nname = \"unterminated",
        "[input]\nname = \"\xF0\x9F\x98\x80\"", // U+1F600 has no Shift_JIS form
        "[switches]\nfail = _TVP_Nothing@4",
        "[switches]\nrefuse-load = other.dll",
        "[reservation]\nid = 1\ntitle = " // 128 bytes of title: one too many
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
    };
    for (const char* text : invalid)
    {
        SCOPED_TRACE(text);
        WriteStateText(text);
        const Library tvpAcs = LoadStandin(L"TvpAcs.dll");
        ASSERT_NE(tvpAcs.get(), nullptr);
        DWORD hTvp = 0;
        EXPECT_EQ(tv::GetEntry<tv::TvpOpen>(tvpAcs.get())(&hTvp, 0), 4u);
        EXPECT_EQ(ReadStateText(), text);
    }
}

// What ends a list and what a busy mAgicTV5 answers are settings: by default
// not 1, and the same answer for both. A busy call (the next N of them, or one
// in N at random from a seed) writes nothing; other calls go on working.
TEST_F(StandinTest, ListingCallsAnswerEndAndBusyAsTheSwitchesSay)
{
    const auto firstAnswer = [this]
    {
        DWORD position = 0;
        tagTVMRESERVEINFO info;
        return Tvm<tv::TvmGetFirstReservation>()(m_hTvm, &position, &info);
    };
    const auto lastAnswer = [this]
    {
        DWORD position = 0;
        tagTVMRESERVEINFO info;
        DWORD answer = Tvm<tv::TvmGetFirstReservation>()(m_hTvm, &position, &info);
        while (answer == 0)
        {
            answer = Tvm<tv::TvmGetNextReservation>()(m_hTvm, &position, &info);
        }
        return answer;
    };

    WriteStateText(kTwoReservations);
    standin::State state = ReadState();
    EXPECT_EQ(state.switches.dwListEnd, standin::kDefaultListEnd);
    EXPECT_NE(standin::kDefaultListEnd, 1u);
    state.switches.dwFailListingNext = 1;
    WriteState(state);
    OpenTvm();
    OpenTvp();
    EXPECT_EQ(firstAnswer(), standin::kDefaultListEnd); // busy, answered as the end
    EXPECT_EQ(lastAnswer(), standin::kDefaultListEnd);
    DWORD inputPosition = 0;
    tagTVCHANNELINFO input;
    // The scene has no input: the inputs' list ends at once, as that list does.
    EXPECT_EQ(Tvp<tv::TvpGetFirstExternalInfo>()(m_hTvp, &inputPosition, &input), standin::kDefaultListEnd);

    state.switches.dwListEnd = 0x80004005u;
    state.switches.dwListBusy = 9;
    state.switches.dwFailListingNext = 2;
    WriteState(state);
    DWORD position = 7;
    tagTVMRESERVEINFO info;
    std::memset(&info, 0, sizeof info);
    EXPECT_EQ(Tvm<tv::TvmGetNextReservation>()(m_hTvm, &position, &info), 9u);
    EXPECT_EQ(position, 7u);
    EXPECT_EQ(info.dwReserveID, 0u);
    EXPECT_EQ(ReadState().switches.dwFailListingNext, 1u);
    EXPECT_EQ(firstAnswer(), 9u);
    EXPECT_EQ(ReadState().switches.dwFailListingNext, 0u);
    EXPECT_EQ(lastAnswer(), 0x80004005u);
    EXPECT_EQ(Reservations().size(), 2u);

    // One in four: the same seed draws the same calls again, another seed
    // others; about a quarter fail.
    const auto draws = [&](DWORD dwSeed)
    {
        state.switches.dwFailListingNext = 0;
        state.switches.dwFailListingOneIn = 4;
        state.switches.dwSeed = dwSeed;
        WriteState(state);
        std::string failed;
        for (int i = 0; i < 400; ++i)
        {
            const DWORD answer = firstAnswer();
            EXPECT_TRUE(answer == 0 || answer == 9) << answer;
            failed += answer == 9 ? '1' : '0';
        }
        return failed;
    };
    const std::string seven = draws(7);
    const std::string eight = draws(8);
    EXPECT_EQ(draws(7), seven);
    EXPECT_NE(eight, seven);
    const auto ones = std::count(seven.begin(), seven.end(), '1');
    EXPECT_GT(ones, 60);
    EXPECT_LT(ones, 140);
}

// The late answer of an earlier registration, arriving while a program walks
// the reservations: delivered to the connection's callback from a thread of
// its own before the walk's first call answers.
std::atomic<int> s_nStrayCode{0};
std::atomic<DWORD> s_dwStrayThread{0};
void CALLBACK StrayCallback(int nCode, DWORD)
{
    s_nStrayCode = nCode;
    s_dwStrayThread = ::GetCurrentThreadId();
}

TEST_F(StandinTest, StrayNotificationMeetsEveryWalk)
{
    WriteStateText(kTwoReservations);
    standin::State state = ReadState();
    state.switches.dwStrayNotify = 1;
    WriteState(state);
    m_tvmCtl = LoadStandin(L"TvmCtl.dll");
    ASSERT_EQ(Entry<tv::TvmOpen>(m_tvmCtl)(&m_hTvm, StrayCallback), 0u);
    DWORD position = 0;
    tagTVMRESERVEINFO info;
    ASSERT_EQ(Tvm<tv::TvmGetFirstReservation>()(m_hTvm, &position, &info), 0u);
    EXPECT_EQ(s_nStrayCode, 1);
    EXPECT_NE(s_dwStrayThread, ::GetCurrentThreadId());
    s_nStrayCode = 0;
    ASSERT_EQ(Tvm<tv::TvmGetNextReservation>()(m_hTvm, &position, &info), 0u);
    EXPECT_EQ(s_nStrayCode, 0); // only a walk's first call
}

} // namespace

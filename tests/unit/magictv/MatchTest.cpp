// Matching a programme against the reservation list (FindReserve,
// CheckReserve, FindReserveTime) and the direct lookups of one reservation in
// mAgicTV5.
#include "ReserveScene.h"

#include <cstring>

namespace
{

// Two inputs: channel identifiers 3 and 4. "局3" and "局4" are preset to them.
class MatchTest : public ReserveScene
{
protected:
    void SetUp() override
    {
        ReserveScene::SetUp();
        SetNow(2009, 4, 13, 12, 0);
        SetPreset(L"読み側局3", 3);
        SetPreset(L"読み側局4", 4);
    }
    void TearDown() override
    {
        m_tv.Close();
        ReserveScene::TearDown();
    }

    // The stand-in holds the reservations, the schedule file their stations;
    // the object is open and has read its list.
    void Open(const std::vector<standin::Reservation>& reservations, std::initializer_list<const char*> schedule)
    {
        WriteState(Scene({Input(1, 3, "外部入力3"), Input(2, 4, "外部入力4")}, reservations));
        WriteSchedule(ScheduleFile(schedule));
        ASSERT_TRUE(m_tv.Open(nullptr, 0));
        m_tv.GetReserveList();
    }

    // PROGRAMINFO has no copy constructor of its own: records are assigned.
    static void Set(PROGRAMINFO& program, const wchar_t* pszStation, CTime tStart, CTime tEnd)
    {
        program.m_strStation = pszStation;
        program.m_tStart = tStart;
        program.m_tEnd = tEnd;
    }

    CmAgicTV m_tv;
};

TEST_F(MatchTest, ProgrammeEndingNowIsOver)
{
    Open({}, {});
    SetNow(2009, 4, 13, 22, 0);
    PROGRAMINFO over;
    Set(over, L"読み側局3", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
    EXPECT_EQ(m_tv.FindReserve(&over), CmAgicTV::kReserveOver);
    EXPECT_EQ(over.m_dwChannel, 0u); // unchanged

    PROGRAMINFO running;
    Set(running, L"読み側局3", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0, 1));
    EXPECT_EQ(m_tv.FindReserve(&running), CmAgicTV::kReserveFree);
    EXPECT_EQ(running.m_dwChannel, 3u);
}

TEST_F(MatchTest, ClosedObjectAnswersNotOpen)
{
    CmAgicTV tv;
    PROGRAMINFO over;
    Set(over, L"読み側局3", At(2009, 4, 1, 21, 0), At(2009, 4, 1, 22, 0));
    EXPECT_EQ(tv.FindReserve(&over), CmAgicTV::kReserveNotOpen);
    EXPECT_EQ(over.m_dwChannel, 0u);
    EXPECT_FALSE(tv.CheckReserve(&over, nullptr));
}

TEST_F(MatchTest, LastIdenticalReservationWins)
{
    // A one-off and a weekly reservation of the same programme, both dated
    // 13 April 21:00-22:00.
    Open({Reservation({1, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00"}),
          Reservation({2, 1, 3, "2009-04-06 21:00", "2009-04-06 22:00", 0x02, "2010-04-05", "毎週"})},
         {"0001,0003,2009/04/13_21:00,\"読み側局3\"", "0002,0003,WEK0100000_21:00,\"読み側局3\""});
    PROGRAMINFO program;
    Set(program, L"読み側局3", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
    program.m_bExtra5 = 5;
    EXPECT_EQ(m_tv.FindReserve(&program), CmAgicTV::kReservedWeekly);
    EXPECT_EQ(program.m_dwReserveID, 2u);
    EXPECT_EQ(program.m_strTitle, L"毎週");
    EXPECT_EQ(program.m_dwContinue & 0xFF, 0x02u);
    EXPECT_EQ(program.m_bExtra5, 5); // an assignment

    // The one-off alone: 2.
    PROGRAMINFO earlier;
    Set(earlier, L"読み側局3", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
    m_tv.Close();
    Open({Reservation({1, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00"})},
         {"0001,0003,2009/04/13_21:00,\"読み側局3\""});
    EXPECT_EQ(m_tv.FindReserve(&earlier), CmAgicTV::kReservedOnce);
    EXPECT_EQ(earlier.m_dwReserveID, 1u);
}

// A weekly reservation is listed at its next occurrence, but records every
// one up to its last date: a programme on a later occurrence is that
// reservation (identical or colliding) as on the next one. Now is Monday 13
// April, 12:00.
TEST_F(MatchTest, LaterOccurrencesOfAWeeklyReservationAreNotFree)
{
    Open({Reservation({1, 1, 3, "2009-04-06 21:00", "2009-04-06 22:00", 0x02, "2009-05-04", "月曜"}),
          Reservation({2, 2, 4, "2009-04-09 20:00", "2009-04-09 20:30", 0x12, "2010-04-05", "月木"}),
          // Saturdays until Friday 17 April: none is left, though mAgicTV5
          // still holds it.
          Reservation({3, 2, 4, "2009-04-18 19:00", "2009-04-18 19:30", 0x40, "2009-04-17", "土曜"})},
         {"0001,0003,WEK0100000_21:00,\"読み側局3\"", "0002,0004,WEK0100100_20:00,\"読み側局4\"",
          "0003,0004,WEK0000001_19:00,\"読み側局4\""});
    struct Case
    {
        const char* name;
        const wchar_t* station;
        CTime start;
        CTime end;
        unsigned int verdict;
        DWORD id;
    };
    const Case cases[] = {
        {"next occurrence", L"読み側局3", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0), CmAgicTV::kReservedWeekly, 1},
        {"two weeks on", L"読み側局3", At(2009, 4, 27, 21, 0), At(2009, 4, 27, 22, 0), CmAgicTV::kReservedWeekly, 1},
        {"a week on, overlapping", L"読み側局3", At(2009, 4, 20, 21, 30), At(2009, 4, 20, 22, 30),
         CmAgicTV::kReserveCollides, 1},
        {"another station a week on", L"読み側局X", At(2009, 4, 20, 20, 30), At(2009, 4, 20, 21, 30),
         CmAgicTV::kReserveCollides, 1},
        {"on its last date", L"読み側局3", At(2009, 5, 4, 21, 0), At(2009, 5, 4, 22, 0), CmAgicTV::kReserveFree, 0},
        {"a day off its weekdays", L"読み側局3", At(2009, 4, 21, 21, 0), At(2009, 4, 21, 22, 0), CmAgicTV::kReserveFree,
         0},
        {"its second weekday", L"読み側局4", At(2009, 4, 16, 20, 0), At(2009, 4, 16, 20, 30), CmAgicTV::kReservedWeekly,
         2},
        {"its second weekday next month", L"読み側局4", At(2009, 5, 14, 20, 15), At(2009, 5, 14, 21, 0),
         CmAgicTV::kReserveCollides, 2},
        {"a weekday after its last date", L"読み側局4", At(2009, 4, 18, 19, 0), At(2009, 4, 18, 19, 30),
         CmAgicTV::kReserveFree, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PROGRAMINFO program;
        Set(program, c.station, c.start, c.end);
        EXPECT_EQ(m_tv.FindReserve(&program), c.verdict);
        EXPECT_EQ(program.m_dwReserveID, c.id);
        if (c.id != 0)
        {
            // The reservation as listed, at its next occurrence.
            EXPECT_EQ(program.m_tStart, c.id == 1 ? At(2009, 4, 13, 21, 0) : At(2009, 4, 13, 20, 0));
        }
    }
}

TEST_F(MatchTest, LastIdenticalInMagicTvsOrderWins)
{
    // 1 and 2 are the same programme (and share the schedule file's line); 3
    // starts earlier and goes ahead of both in the list.
    Open({Reservation({1, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00", 0, nullptr, "一"}),
          Reservation({2, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00", 0, nullptr, "二"}),
          Reservation({3, 1, 3, "2009-04-13 20:00", "2009-04-13 21:00"})},
         {"0001,0003,2009/04/13_21:00,\"読み側局3\""});
    PROGRAMINFO program;
    Set(program, L"読み側局3", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
    EXPECT_EQ(m_tv.FindReserve(&program), CmAgicTV::kReservedOnce);
    EXPECT_EQ(program.m_dwReserveID, 2u);
    EXPECT_EQ(program.m_strTitle, L"二");
}

TEST_F(MatchTest, StationsAreComparedExactly)
{
    // The preset table (the registry) finds "Readside-X" whatever its case,
    // so both are on channel 3; the stations differ in case only.
    SetPreset(L"Readside-X", 3);
    Open({Reservation({1, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00"})},
         {"0001,0003,2009/04/13_21:00,\"Readside-X\""});
    PROGRAMINFO program;
    Set(program, L"READSIDE-X", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
    EXPECT_EQ(m_tv.FindReserve(&program), CmAgicTV::kReserveCollides);
    EXPECT_EQ(program.m_dwReserveID, 1u); // the colliding reservation
    EXPECT_EQ(program.m_strStation, L"Readside-X");
}

TEST_F(MatchTest, CollisionsOnTheSameInput)
{
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        DWORD channel; // of the reservation
        int programStart[2];
        int programEnd[2];
        unsigned verdict;
    };
    const Case cases[] = {
        {"back to back", "2009-04-13 20:00", "2009-04-13 21:00", 3, {21, 0}, {22, 0}, CmAgicTV::kReserveFree},
        {"enclosed", "2009-04-13 21:30", "2009-04-13 21:45", 3, {21, 0}, {22, 0}, CmAgicTV::kReserveCollides},
        {"starts inside", "2009-04-13 20:30", "2009-04-13 21:30", 3, {21, 0}, {22, 0}, CmAgicTV::kReserveCollides},
        {"ends inside", "2009-04-13 21:30", "2009-04-13 22:30", 3, {21, 0}, {22, 0}, CmAgicTV::kReserveCollides},
        {"enclosing", "2009-04-13 20:00", "2009-04-13 23:00", 3, {21, 0}, {22, 0}, CmAgicTV::kReserveCollides},
        {"another input", "2009-04-13 20:30", "2009-04-13 21:30", 4, {21, 0}, {22, 0}, CmAgicTV::kReserveFree},
        {"no length at the end",
         "2009-04-13 20:00",
         "2009-04-13 21:00",
         3,
         {21, 0},
         {21, 0},
         CmAgicTV::kReserveCollides},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_tv.Close();
        Open({Reservation({7, static_cast<int>(c.channel) - 2, c.channel, c.start, c.end})}, {});
        PROGRAMINFO program;
        Set(program, L"読み側局3", At(2009, 4, 13, c.programStart[0], c.programStart[1]),
            At(2009, 4, 13, c.programEnd[0], c.programEnd[1]));
        PROGRAMINFO found;
        found = program;
        EXPECT_EQ(m_tv.FindReserve(&found), c.verdict);
        PROGRAMINFO checked;
        checked = program;
        PROGRAMINFO collision;
        EXPECT_EQ(m_tv.CheckReserve(&checked, &collision), c.verdict == CmAgicTV::kReserveFree);
        EXPECT_EQ(checked.m_dwChannel, 3u);
        EXPECT_EQ(collision.m_dwReserveID, c.verdict == CmAgicTV::kReserveFree ? 0u : 7u);
    }
}

TEST_F(MatchTest, CheckReserveWithoutReceiverCopiesNothing)
{
    Open({Reservation({7, 1, 3, "2009-04-13 20:30", "2009-04-13 21:30"})}, {});
    PROGRAMINFO program;
    Set(program, L"読み側局3", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
    EXPECT_FALSE(m_tv.CheckReserve(&program, nullptr));
    EXPECT_EQ(program.m_dwReserveID, 0u);
    EXPECT_EQ(program.m_tStart, At(2009, 4, 13, 21, 0));
    EXPECT_EQ(program.m_dwChannel, 3u);
}

// Every reservation the programme collides with on its input, whoever made
// it, a weekly one at the occurrence that meets it; not the ones on another
// input or back to back. Now is Monday 13 April, 12:00; the programme is on
// Monday 20 April, 21:00-22:00.
TEST_F(MatchTest, CollisionListNamesEveryReservationInTheWay)
{
    Open({Reservation({1, 1, 3, "2009-04-06 21:30", "2009-04-06 22:30", 0x02, "2010-04-05", "毎週月曜", "外部入力3"}),
          Reservation({2, 1, 3, "2009-04-20 20:30", "2009-04-20 21:15", 0, nullptr, "手で予約", "外部入力3"}),
          Reservation({3, 2, 4, "2009-04-20 21:00", "2009-04-20 22:00", 0, nullptr, "別の入力"}),
          Reservation({4, 1, 3, "2009-04-20 22:00", "2009-04-20 23:00", 0, nullptr, "続けて"})},
         {"0001,0003,WEK0100000_21:30,\"読み側局3\""});
    PROGRAMINFO program;
    Set(program, L"読み側局3", At(2009, 4, 20, 21, 0), At(2009, 4, 20, 22, 0));
    PROGRAMINFO found;
    found = program;
    ASSERT_EQ(m_tv.FindReserve(&found), CmAgicTV::kReserveCollides);

    const std::vector<PROGRAMINFO> collisions = m_tv.GetCollisionList(&program);
    EXPECT_EQ(program.m_dwChannel, 3u);
    ASSERT_EQ(collisions.size(), 2u);
    EXPECT_EQ(collisions[0].m_dwReserveID, 1u);
    EXPECT_EQ(collisions[0].m_strTitle, L"毎週月曜");
    EXPECT_EQ(collisions[0].m_strChannelName, L"外部入力3");
    EXPECT_EQ(collisions[0].m_tStart, At(2009, 4, 20, 21, 30)); // not its next occurrence, the 13th
    EXPECT_EQ(collisions[0].m_tEnd, At(2009, 4, 20, 22, 30));
    EXPECT_EQ(collisions[0].m_dwContinue & 0xFF, 0x02u);
    EXPECT_EQ(collisions[1].m_dwReserveID, 2u);
    EXPECT_EQ(collisions[1].m_strStation, L""); // made in mAgicTV5 itself
    EXPECT_EQ(collisions[1].m_tStart, At(2009, 4, 20, 20, 30));

    // A free programme, and a closed object, have none.
    PROGRAMINFO later;
    Set(later, L"読み側局3", At(2009, 4, 20, 23, 0), At(2009, 4, 20, 23, 30));
    EXPECT_TRUE(m_tv.GetCollisionList(&later).empty());
    CmAgicTV closed;
    EXPECT_TRUE(closed.GetCollisionList(&program).empty());
}

// A station whose preset names channel 9, which no input carries, is checked
// on the first input (3), where a registration books it: not on channel 0, nor
// on the last input the search looked at (4). So is an unregistered station.
TEST_F(MatchTest, StationWithoutItsPresetsInputIsOnTheFirstInput)
{
    SetPreset(L"読み側局9", 9);
    Open({Reservation({7, 2, 4, "2009-04-13 20:30", "2009-04-13 21:30"}),
          Reservation({8, 0, 0, "2009-04-13 21:30", "2009-04-13 21:45"}),
          Reservation({9, 1, 3, "2009-04-13 21:45", "2009-04-13 22:15"})},
         {});
    for (const wchar_t* station : {L"読み側局9", L"読み側局なし"})
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(station)));
        PROGRAMINFO program;
        Set(program, station, At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
        PROGRAMINFO collision;
        EXPECT_FALSE(m_tv.CheckReserve(&program, &collision));
        EXPECT_EQ(program.m_dwChannel, 3u);
        EXPECT_EQ(collision.m_dwReserveID, 9u);
        EXPECT_EQ(m_tv.FindReserve(&program), CmAgicTV::kReserveCollides);
        EXPECT_EQ(program.m_dwReserveID, 9u);

        PROGRAMINFO later;
        Set(later, station, At(2009, 4, 13, 22, 15), At(2009, 4, 13, 23, 0));
        EXPECT_EQ(m_tv.FindReserve(&later), CmAgicTV::kReserveFree);
        EXPECT_EQ(later.m_dwChannel, 3u);
    }
}

TEST_F(MatchTest, FindReserveTimeNeedsTheSameStationAndAnOverlap)
{
    struct Case
    {
        const wchar_t* station;
        int start[2];
        int end[2];
        bool overlaps;
    };
    const Case cases[] = {
        {L"局", {20, 30}, {21, 30}, true}, {L"局", {20, 0}, {21, 0}, false},     {L"局", {22, 0}, {23, 0}, false},
        {L"局", {21, 15}, {21, 45}, true}, {L"別の局", {21, 0}, {22, 0}, false},
    };
    CmAgicTV tv; // needs no connection
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.station)) + std::to_string(c.start[0]));
        PROGRAMINFO first;
        Set(first, L"局", At(2009, 4, 13, 21, 0), At(2009, 4, 13, 22, 0));
        PROGRAMINFO second;
        Set(second, c.station, At(2009, 4, 13, c.start[0], c.start[1]), At(2009, 4, 13, c.end[0], c.end[1]));
        EXPECT_EQ(tv.FindReserveTime(&first, &second), c.overlaps);
    }
}

TEST_F(MatchTest, FindReservationById)
{
    Open({Reservation({1, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00"}),
          Reservation({2, 1, 3, "2009-04-13 22:00", "2009-04-13 23:00", 0, nullptr, "二番"})},
         {"20002,0003,2009/04/13_22:00,\"読み側局3\""});

    RESERVEINFO info;
    EXPECT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 2, &info));
    EXPECT_EQ(info.m_tvmReserve.dwReserveID, 2u);
    EXPECT_STREQ(info.m_tvmReserve.szTitle, "\x93\xF1\x94\xD4"); // 二番
    EXPECT_EQ(info.m_strStation, L"読み側局3");                  // from the schedule file
    EXPECT_EQ(info.m_dwKind, 20002u);

    // A station of the caller's stays; the kind is the schedule file's.
    RESERVEINFO named;
    named.m_strStation = L"呼び手の局";
    named.m_dwKind = 5;
    EXPECT_TRUE(CmAgicTVTestAccess::FindById(m_tv, 2, &named));
    EXPECT_EQ(named.m_strStation, L"呼び手の局");
    EXPECT_EQ(named.m_dwKind, 20002u);

    RESERVEINFO missing;
    missing.m_strStation = L"前の局";
    EXPECT_FALSE(CmAgicTVTestAccess::FindById(m_tv, 3, &missing));
    EXPECT_EQ(missing.m_strStation, L"前の局");
    EXPECT_EQ(missing.m_tvmReserve.dwReserveID, 0u);

    m_tv.Close();
    EXPECT_FALSE(CmAgicTVTestAccess::FindById(m_tv, 2, &missing));
}

// The family's tools look a reservation up by its input and start: the same
// input (channel number) at the same hour and minute, on the same date or,
// for a weekly key, on a weekday of the reservation's that is the key's.
TEST_F(MatchTest, FindReservationByInputAndStart)
{
    Open({Reservation({1, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00", 0, nullptr, "一回"}),
          Reservation({2, 2, 4, "2009-04-09 20:00", "2009-04-09 20:30", 0x12, "2010-04-05", "月木"})},
         {"0002,0004,WEK0100100_20:00,\"読み側局4\""});
    struct Case
    {
        const char* name;
        WORD channelNo;
        const char* start;
        DWORD weekdays;
        DWORD found; // 0: none
        const char* listedStart;
    };
    const Case cases[] = {
        {"one-off, same date and time", 1, "2009-04-13 21:00", 0, 1, "2009-04-13 21:00"},
        {"one-off, another input", 2, "2009-04-13 21:00", 0, 0, nullptr},
        {"one-off, another minute", 1, "2009-04-13 21:01", 0, 0, nullptr},
        {"weekly key on its Thursday", 2, "2009-04-16 20:00", 0x10, 2, "2009-04-13 20:00"},
        {"weekly key on a day off its weekdays", 2, "2009-04-14 20:00", 0x04, 0, nullptr},
        {"one-off key on a weekly one's stored date", 2, "2009-04-09 20:00", 0, 2, "2009-04-13 20:00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RESERVEINFO key;
        key.m_strStation = L"鍵の局";
        key.m_tvmReserve.ChannelInfo.wChannelNo = c.channelNo;
        key.m_tvmReserve.stStart = Minute(c.start);
        key.m_tvmReserve.dwContinue = c.weekdays;
        EXPECT_EQ(CmAgicTVTestAccess::FindByStart(m_tv, &key), c.found != 0);
        EXPECT_EQ(key.m_tvmReserve.dwReserveID, c.found);
        if (c.found != 0)
        {
            const SYSTEMTIME listed = Minute(c.listedStart);
            EXPECT_EQ(key.m_tvmReserve.stStart.wDay, listed.wDay); // dated at its next occurrence
            EXPECT_EQ(key.m_strStation, L"鍵の局");
        }
        else
        {
            EXPECT_EQ(key.m_strStation, L"鍵の局");
        }
    }
}

// The family's tools walk the reservations one by one, each with what the
// schedule file keeps for it; any answer but 0 ends the walk.
TEST_F(MatchTest, FirstAndNextReservationWalkTheList)
{
    for (const DWORD dwEnd : {1u, 0x80004005u})
    {
        SCOPED_TRACE(dwEnd);
        m_tv.Close();
        standin::State state =
            Scene({Input(1, 3, "外部入力3")}, {Reservation({1, 1, 3, "2009-04-13 21:00", "2009-04-13 22:00"}),
                                               Reservation({4, 1, 3, "2009-04-14 21:00", "2009-04-14 22:00"})});
        state.switches.dwListEnd = dwEnd;
        WriteState(state);
        WriteSchedule(ScheduleFile({"20004,0003,2009/04/14_21:00,\"読み側局3\""}));
        ASSERT_TRUE(m_tv.Open(nullptr, 0));
        DWORD dwPosition = 0;
        std::vector<DWORD> ids;
        std::vector<std::wstring> stations;
        RESERVEINFO info;
        for (bool bRead = CmAgicTVTestAccess::FirstReservation(m_tv, &dwPosition, &info); bRead;
             bRead = CmAgicTVTestAccess::NextReservation(m_tv, &dwPosition, &info))
        {
            ids.push_back(info.m_tvmReserve.dwReserveID);
            stations.push_back(info.m_strStation.str());
        }
        EXPECT_EQ(ids, (std::vector<DWORD>{1, 4}));
        EXPECT_EQ(stations, (std::vector<std::wstring>{L"", L"読み側局3"}));
        EXPECT_EQ(info.m_dwKind, 20004u);
    }
    m_tv.Close();
    DWORD dwPosition = 0;
    RESERVEINFO info;
    EXPECT_FALSE(CmAgicTVTestAccess::FirstReservation(m_tv, &dwPosition, &info));
}

} // namespace

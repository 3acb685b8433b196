// The reservation list: what it holds, its order and day groups, a weekly
// reservation dated at its next occurrence, and what a faulty date does.
#include "ReserveScene.h"

#include "magictv/RecordWalk.h"

#include <iterator>
#include <string>
#include <vector>

namespace
{

// Fixture for the list tests: on top of the shared scene it sets one clock time. A test whose
// result depends on the clock calls SetNow again with its own time.
class ReserveListTest : public ReserveScene
{
protected:
    void SetUp() override
    {
        ReserveScene::SetUp();
        // Noon on Wednesday, 1 April 2009, lies before each readable reservation date in this
        // file, so under this clock nothing listed has already begun.
        SetNow(2009, 4, 1, 12, 0);
    }
};

TEST_F(ReserveListTest, EmptyButNeverNull)
{
    // The scene holds a reservation on purpose: when the list is empty for "not open" or "listing
    // fails", that comes from the state of the connection or the failing call, not from a lack of
    // reservations.
    const standin::State oneReservation =
        Scene({Input(1, 3, "外部入力3")}, {Reservation({1, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})});
    standin::State listingFails = oneReservation;
    // The call for the first reservation answers 1 instead of 0, so a walk gets no record to start
    // from although the scene holds one.
    listingFails.switches.failing.push_back({"_TVM_GetFirstReservation@12", 1});
    struct Case
    {
        const char* name;
        standin::State state;
        bool open;
    };
    const Case cases[] = {
        {"not open", oneReservation, false},
        {"no reservation", Scene({Input(1, 3, "外部入力3")}), true},
        {"listing fails", listingFails, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteState(c.state);
        CmAgicTV tv;
        if (c.open)
        {
            ASSERT_TRUE(tv.Open(nullptr, 0));
        }
        // The pointer is checked before the list is used, because callers may go straight to its
        // members without a null check, even when Open was never called.
        CObList* pList = tv.GetReserveList();
        ASSERT_NE(pList, nullptr);
        EXPECT_TRUE(pList->IsEmpty());
    }
}

TEST_F(ReserveListTest, EachCallTakesAFreshSnapshot)
{
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({1, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                                  Reservation({2, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00"})}));
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    // Two entries here matter for the next step: if the second call kept or appended to this
    // result, the count would be 2 or 3 instead of 1.
    ASSERT_EQ(tv.GetReserveList()->GetCount(), 2);

    // The scene is replaced while the connection stays open. The next listing must show ID 3
    // alone, which proves that GetReserveList asks mAgicTV5 again at each call.
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({3, 1, 3, "2009-04-06 21:00", "2009-04-06 22:00"})}));
    const std::vector<PROGRAMINFO*> programs = Programs(tv.GetReserveList());
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0]->m_dwReserveID, 3u);

    // The scene still holds reservation 3 at this point, so the empty list after Close comes from
    // the closed state and not from the data.
    tv.Close();
    EXPECT_TRUE(tv.GetReserveList()->IsEmpty());
}

// The reservations are given with the latest start first, so the expected order 4, 3, 2, 1 can
// come only from sorting. The stations and the kind come from the schedule file, which is written
// before Open.
TEST_F(ReserveListTest, RestoresStationAndKindAndSortsByStartThenEnd)
{
    WriteState(
        Scene({Input(1, 3, "外部入力3")},
              {Reservation({1, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00", 0, nullptr, "最後", "外部入力3"}),
               Reservation({2, 1, 3, "2009-04-05 21:00", "2009-04-05 22:30", 0, nullptr, nullptr, "外部入力3"}),
               Reservation({3, 1, 3, "2009-04-05 21:00", "2009-04-05 21:30", 0, nullptr, nullptr, "外部入力3"}),
               Reservation({4, 1, 3, "2009-04-05 20:00", "2009-04-05 21:00", 0, nullptr, nullptr, "外部入力3"})}));
    // A line is matched by input and start time. The 22:00 line serves reservation 1, the 21:00
    // line serves both 2 and 3, and reservation 4 at 20:00 has no line and so keeps an empty
    // station.
    WriteSchedule(ScheduleFile({"20001,0003,2009/04/05_22:00,\"局A\"", "0003,0003,2009/04/05_21:00,\"局B\""}));
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    const std::vector<PROGRAMINFO*> programs = Programs(tv.GetReserveList());
    ASSERT_EQ(programs.size(), 4u);

    // Rows stand in list order. IDs 3 and 2 both start at 21:00, and 3 comes first because it ends
    // at 21:30, before 22:30.
    const struct
    {
        DWORD id;
        CTime start;
        CTime end;
        const wchar_t* station;
        // True for reservation 1 alone, whose schedule line begins with 20001. The line beginning
        // with 0003 leaves the flag false, and so does having no line.
        bool kindHigh;
    } expected[] = {
        {4, At(2009, 4, 5, 20, 0), At(2009, 4, 5, 21, 0), L"", false},
        {3, At(2009, 4, 5, 21, 0), At(2009, 4, 5, 21, 30), L"局B", false},
        {2, At(2009, 4, 5, 21, 0), At(2009, 4, 5, 22, 30), L"局B", false}, // same input and start as 3
        {1, At(2009, 4, 5, 22, 0), At(2009, 4, 5, 23, 0), L"局A", true},
    };
    for (size_t i = 0; i < programs.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(programs[i]->m_dwReserveID, expected[i].id);
        EXPECT_EQ(programs[i]->m_tStart, expected[i].start);
        EXPECT_EQ(programs[i]->m_tEnd, expected[i].end);
        EXPECT_EQ(programs[i]->m_strStation, expected[i].station);
        EXPECT_EQ(programs[i]->m_bKindHigh, expected[i].kindHigh);
        EXPECT_EQ(programs[i]->m_dwChannel, 3u);
        EXPECT_EQ(programs[i]->m_strChannelName, L"外部入力3");
    }
    // Index 3 is reservation 1, moved from first to last by the sort; its title must have moved
    // with it.
    EXPECT_EQ(programs[3]->m_strTitle, L"最後");
}

// The walks keep each record only until the walk that settles the list, each
// walk in the room of the one before. Every text and value of every record
// comes through them, in the order walked: a short description after one that
// fills its array to the last byte before its terminator included.
TEST_F(ReserveListTest, EveryRecordComesThroughTheWalksWhole)
{
    // Two-byte characters alone give 1,023 * 2 = 2,046 bytes, one short of the last usable byte,
    // so a one-byte character has to follow.
    std::wstring longest(1023, L'\u756A'); // 番: two bytes in code page 932
    longest += L'x';                       // 2,047 bytes, the terminator the 2,048th
    struct Held
    {
        const char* title;
        std::wstring description;
        BYTE genre;
    };
    // The order of the rows matters: the short description comes right after the longest one, so
    // bytes left over from the long text would show up in the fourth record. The empty description
    // comes first.
    const Held held[] = {
        {"朝", L"", 1},
        {"昼", L"短い説明", 2},
        {"夜", longest, 3},
        {"深夜", L"夜の次", 4},
    };
    std::vector<standin::Reservation> reservations;
    for (size_t i = 0; i < std::size(held); ++i)
    {
        // The index becomes the second digit of the hour: 0 gives 10:00 to 10:30, 3 gives 13:00 to
        // 13:30. Starts therefore rise with the index and the sorted list keeps the order of held.
        // This works for up to ten rows.
        const std::string start = "2009-04-05 1" + std::to_string(i) + ":00";
        // Both strings are named variables because ReservationFields holds plain char pointers,
        // which must stay valid while Reservation reads them.
        const std::string end = "2009-04-05 1" + std::to_string(i) + ":30";
        standin::Reservation r = Reservation(
            {static_cast<DWORD>(i + 1), 1, 3, start.c_str(), end.c_str(), 0, nullptr, held[i].title, "外部入力3"});
        // ReservationFields has no member for the description or the genre, so both are set on the
        // finished record.
        r.strDescription = held[i].description;
        r.bGenre = held[i].genre;
        reservations.push_back(r);
    }
    const standin::State state = Scene({Input(1, 3, "外部入力3")}, reservations);
    // The two cases settle on different walks. Uncut, the first and second agree; with the first
    // one cut, the second and third have to. The records must come out the same either way.
    const struct
    {
        const char* name;
        standin::State state;
    } cases[] = {
        // The second walk takes the first one's room again.
        {"no walk cut", state},
        {"first walk cut at its first call", Switched(state, {FailListingNext(1)})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteState(c.state);
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        const std::vector<PROGRAMINFO*> programs = Programs(tv.GetReserveList());
        ASSERT_EQ(programs.size(), std::size(held));
        for (size_t i = 0; i < programs.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(programs[i]->m_dwReserveID, i + 1);
            // The titles in held are UTF-8 while the list holds wide text, so the expected value
            // is converted before the comparison.
            EXPECT_EQ(programs[i]->m_strTitle, standin::Utf8ToWide(held[i].title).c_str());
            EXPECT_EQ(programs[i]->m_strDescription, held[i].description.c_str());
            EXPECT_EQ(programs[i]->m_dwGenre, held[i].genre);
            EXPECT_EQ(programs[i]->m_strChannelName, L"外部入力3");
            EXPECT_EQ(programs[i]->m_dwChannel, 3u);
        }
    }
}

TEST_F(ReserveListTest, EqualStartAndEndKeepMagicTvsOrder)
{
    // mAgicTV5 lists them by ID. 3 starts first; 1, 2 and 4 start and end
    // alike and keep the order mAgicTV5 gave them, at every call.
    WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({1, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                                  Reservation({2, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                                  Reservation({3, 1, 3, "2009-04-05 20:00", "2009-04-05 21:00"}),
                                                  Reservation({4, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"})}));
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    for (int nCall = 0; nCall < 2; ++nCall)
    {
        // Collected anew for each pass, so a second call that reordered the ties or added to the
        // earlier list would fail the comparison.
        std::vector<DWORD> ids;
        for (PROGRAMINFO* p : Programs(tv.GetReserveList()))
        {
            ids.push_back(p->m_dwReserveID);
        }
        EXPECT_EQ(ids, (std::vector<DWORD>{3, 1, 2, 4}));
    }
}

// A Sunday is group 1. Any other day begins at 3, keeps its group while the weekday stays the
// same, and changes to 2 when the weekday changes after a 3. After a Sunday the count begins at 3
// again: Saturday 3, Sunday 1, Monday 3.
TEST_F(ReserveListTest, DayGroupsFlipWithTheWeekdayAndSundayIsOne)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> days; // in time order
        std::vector<int> groups;
    };
    const Case cases[] = {
        {"Saturday, Sunday, Monday", {"2009-04-11", "2009-04-12", "2009-04-13"}, {3, 1, 3}},
        {"Monday, Monday, Tuesday", {"2009-04-13", "2009-04-13", "2009-04-14"}, {3, 3, 2}},
        {"Sunday, Monday", {"2009-04-12", "2009-04-13"}, {1, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        standin::State state = Scene({Input(1, 3, "外部入力3")});
        for (size_t i = 0; i < c.days.size(); ++i)
        {
            // The index sets the hour, 01:00, 02:00, 03:00, so two reservations on the same Monday
            // differ in start and the sorted list lines up with the expected groups.
            const std::string start = std::string(c.days[i]) + " 0" + std::to_string(i + 1) + ":00";
            const std::string end = std::string(c.days[i]) + " 0" + std::to_string(i + 1) + ":30";
            state.reservations.push_back(Reservation({static_cast<DWORD>(i + 1), 1, 3, start.c_str(), end.c_str()}));
        }
        WriteState(state);
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        std::vector<int> groups;
        for (PROGRAMINFO* p : Programs(tv.GetReserveList()))
        {
            groups.push_back(p->m_nDayGroup);
        }
        EXPECT_EQ(groups, c.groups);
    }
}

// 6 April 2009 was a Monday.
TEST_F(ReserveListTest, WeeklyReservationIsDatedAtItsNextOccurrence)
{
    struct Case
    {
        const char* name;
        // Bit 0 stands for Sunday and bit 6 for Saturday: 0x02 is Monday, 0x04 Tuesday, and 0x42
        // Monday and Saturday together.
        DWORD weekdays;
        const char* start; // as mAgicTV5 stored it
        const char* end;
        // This date is itself excluded. With 2009-04-14 the occurrence on 13 April still counts;
        // with 2009-04-20 an occurrence on 20 April does not, and the stored dates are kept.
        const char* until;
        // Year, month, day, hour, minute, second, in the order SetNow takes them.
        int now[6];
        int startDay[3]; // expected dates; the times stay
        // Kept apart from startDay because an occurrence may run over midnight: one from Sunday 12
        // April 23:30 ends on Monday 13 April at 00:30.
        int endDay[3];
    };
    // An occurrence counts as the next one until its end, and the end itself is included. For
    // Monday 21:00 to 22:00, 13 April is still given at 22:00:00, and 20 April at 22:01. An
    // occurrence begun the day before counts too while it runs: at Sunday 00:10 the Saturday one
    // is dated 11 April, at 00:31 it has passed and the search moves on.
    const Case cases[] = {
        {"Monday 21:00-22:00 at Monday 21:30",
         0x02,
         "2009-04-06 21:00",
         "2009-04-06 22:00",
         "2010-04-05",
         {2009, 4, 13, 21, 30, 0},
         {2009, 4, 13},
         {2009, 4, 13}},
        {"Monday 21:00-22:00 at Monday 22:00:00",
         0x02,
         "2009-04-06 21:00",
         "2009-04-06 22:00",
         "2010-04-05",
         {2009, 4, 13, 22, 0, 0},
         {2009, 4, 13},
         {2009, 4, 13}},
        {"Monday 21:00-22:00 at Monday 22:01",
         0x02,
         "2009-04-06 21:00",
         "2009-04-06 22:00",
         "2010-04-05",
         {2009, 4, 13, 22, 1, 0},
         {2009, 4, 20},
         {2009, 4, 20}},
        {"Tuesday 21:00-22:00 at Monday 10:00",
         0x04,
         "2009-04-07 21:00",
         "2009-04-07 22:00",
         "2010-04-05",
         {2009, 4, 13, 10, 0, 0},
         {2009, 4, 14},
         {2009, 4, 14}},
        {"Sunday 23:30-00:30 at Monday 00:10",
         0x01,
         "2009-04-05 23:30",
         "2009-04-06 00:30",
         "2010-04-05",
         {2009, 4, 13, 0, 10, 0},
         {2009, 4, 12},
         {2009, 4, 13}},
        {"Sunday 23:30-00:30 at Sunday 20:00",
         0x01,
         "2009-04-05 23:30",
         "2009-04-06 00:30",
         "2010-04-05",
         {2009, 4, 12, 20, 0, 0},
         {2009, 4, 12},
         {2009, 4, 13}},
        {"Saturday 23:30-00:30 at Sunday 00:10: still running",
         0x40,
         "2009-04-04 23:30",
         "2009-04-05 00:30",
         "2010-04-05",
         {2009, 4, 12, 0, 10, 0},
         {2009, 4, 11},
         {2009, 4, 12}},
        {"Saturday 23:30-00:30 at Sunday 00:31: next Saturday",
         0x40,
         "2009-04-04 23:30",
         "2009-04-05 00:30",
         "2010-04-05",
         {2009, 4, 12, 0, 31, 0},
         {2009, 4, 18},
         {2009, 4, 19}},
        {"Monday and Saturday 23:30-00:30 at Sunday 00:31: tomorrow, from the next week's bits",
         0x42,
         "2009-04-04 23:30",
         "2009-04-05 00:30",
         "2010-04-05",
         {2009, 4, 12, 0, 31, 0},
         {2009, 4, 13},
         {2009, 4, 14}},
        {"Tuesday 21:00-22:00 at Friday 10:00: next week",
         0x04,
         "2009-04-07 21:00",
         "2009-04-07 22:00",
         "2010-04-05",
         {2009, 4, 10, 10, 0, 0},
         {2009, 4, 14},
         {2009, 4, 14}},
        {"Sunday 21:00-22:00 at Saturday 22:30",
         0x01,
         "2009-04-05 21:00",
         "2009-04-05 22:00",
         "2010-04-05",
         {2009, 4, 11, 22, 30, 0},
         {2009, 4, 12},
         {2009, 4, 12}},
        {"last repeat tomorrow",
         0x02,
         "2009-04-06 21:00",
         "2009-04-06 22:00",
         "2009-04-14",
         {2009, 4, 13, 21, 30, 0},
         {2009, 4, 13},
         {2009, 4, 13}},
        {"next occurrence on the last date: mAgicTV5's dates stay",
         0x02,
         "2009-04-06 21:00",
         "2009-04-06 22:00",
         "2009-04-20",
         {2009, 4, 13, 22, 1, 0},
         {2009, 4, 6},
         {2009, 4, 6}},
        {"last repeat today: mAgicTV5's dates stay",
         0x02,
         "2009-04-06 21:00",
         "2009-04-06 22:00",
         "2009-04-13",
         {2009, 4, 13, 21, 30, 0},
         {2009, 4, 6},
         {2009, 4, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteState(Scene({Input(1, 3, "外部入力3")}, {Reservation({1, 1, 3, c.start, c.end, c.weekdays, c.until})}));
        // Replaces the fixture's clock before the listing, since the dates are worked out against
        // the current time.
        SetNow(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4], c.now[5]);
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        const std::vector<PROGRAMINFO*> programs = Programs(tv.GetReserveList());
        ASSERT_EQ(programs.size(), 1u);
        // In "2009-04-06 21:00" the hour is at offset 11 and the minute at offset 14, two digits
        // each.
        const int startHour = std::stoi(std::string(c.start).substr(11, 2));
        const int startMinute = std::stoi(std::string(c.start).substr(14, 2));
        const int endHour = std::stoi(std::string(c.end).substr(11, 2));
        const int endMinute = std::stoi(std::string(c.end).substr(14, 2));
        // The expected time is put together from the case's date and the stored time of day,
        // because moving to another occurrence changes the date alone.
        EXPECT_EQ(programs[0]->m_tStart, At(c.startDay[0], c.startDay[1], c.startDay[2], startHour, startMinute));
        EXPECT_EQ(programs[0]->m_tEnd, At(c.endDay[0], c.endDay[1], c.endDay[2], endHour, endMinute));
        // The weekday mask is in the low byte of m_dwContinue; the higher bits are left out of the
        // comparison. The mask must survive even when the dates have been moved.
        EXPECT_EQ(programs[0]->m_dwContinue & 0xFF, c.weekdays);
    }
}

// Lists of mAgicTV5's that never end (their Next call gives the last record
// again and leaves the position as it was) are walked through once.
TEST_F(ReserveListTest, ListsThatNeverEndAreWalkedOnce)
{
    // This station goes with the second input, the one that an inputs list repeating its first
    // record does not get to.
    SetPreset(L"一覧側局4", 4);
    standin::State state = Scene({Input(1, 3, "外部入力3"), Input(2, 4, "外部入力4")},
                                 {Reservation({1, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                  Reservation({2, 2, 4, "2009-04-05 21:00", "2009-04-05 22:00"})});
    state.switches.bRepeatNextReservation = true;
    state.switches.bRepeatNextInput = true;
    WriteState(state);
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    const std::vector<PROGRAMINFO*> programs = Programs(tv.GetReserveList());
    // The Next call hands back reservation 1 at an unchanged position, so the walk stops there
    // with one entry, neither listing it twice nor looping.
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0]->m_dwReserveID, 1u);

    RESERVEINFO info;
    // The search by ID walks the same endless list and must stop as well: it finds 1, which comes
    // first, and answers false for 2 instead of hanging.
    EXPECT_TRUE(CmAgicTVTestAccess::FindById(tv, 1, &info));
    EXPECT_FALSE(CmAgicTVTestAccess::FindById(tv, 2, &info));

    // The second input is never reached: an inputs list cut by its bound is
    // no list to book by.
    tagTVCHANNELINFO input = {};
    EXPECT_EQ(CmAgicTVTestAccess::FindPreset(tv, L"一覧側局4", &input), 4);
}

TEST(RecordWalkTest, TakesNewRecordsUpToTheBound)
{
    magictv::RecordWalk walk;
    for (DWORD dwPosition = 0; dwPosition < magictv::RecordWalk::kMaxRecords; ++dwPosition)
    {
        // Position and record are both new at each step, so no repeat can end this walk and the
        // bound alone is tested.
        ASSERT_TRUE(walk.Take(dwPosition * 3, dwPosition));
    }
    // Filling the walk exactly to its bound does not count as a cut. The flag is set by the first
    // record that is refused.
    EXPECT_FALSE(walk.WasCut());
    // The positions used so far are multiples of 3, so position 1 is new and this refusal can only
    // come from the bound.
    EXPECT_FALSE(walk.Take(1, 1));
    EXPECT_TRUE(walk.WasCut());
}

// A walk ends when a record comes back at a position it had, whatever comes
// after it; a position that stays while the records change ends nothing.
TEST(RecordWalkTest, EndsOnlyWhenARecordComesBackAtItsPosition)
{
    struct Step
    {
        DWORD dwPosition;
        ULONGLONG ullRecord;
        bool bTaken;
    };
    // What counts is the pair of position and record, compared with all earlier pairs and not just
    // the last one. In "record back elsewhere", 7 is taken at positions 1 and 2, and 8 at position
    // 1, but the second (2, 7) is refused. The last step of "position back" shows that a walk
    // stays ended: (7, 3) is new and still refused.
    const struct
    {
        const char* pszName;
        std::vector<Step> steps;
    } cases[] = {
        {"position back", {{5, 1, true}, {6, 2, true}, {5, 1, false}, {7, 3, false}}},
        {"position stays", {{0, 1, true}, {0, 2, true}, {0, 3, true}, {0, 3, false}}},
        {"record back elsewhere", {{1, 7, true}, {2, 7, true}, {1, 8, true}, {2, 7, false}}},
    };
    for (const auto& c : cases)
    {
        // Each case needs a walk of its own, because a refusal is final and the pairs seen are
        // remembered.
        magictv::RecordWalk walk;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            EXPECT_EQ(walk.Take(c.steps[i].dwPosition, c.steps[i].ullRecord), c.steps[i].bTaken)
                << c.pszName << ", step " << i;
        }
        EXPECT_TRUE(walk.WasCut()) << c.pszName;
    }
}

// A reservation whose start or end the calendar refuses is left out of the
// list; the rest is listed and decided on. A weekly reservation whose last
// date cannot be read has times all the same: it is listed at the dates
// mAgicTV5 gave it, where it still collides.
TEST_F(ReserveListTest, DatesOutsideTheCalendarLeaveOnlyTheirReservationOut)
{
    // Reservation 2 has month 13 in its times and 5 has hour 25, so both drop out. Reservation 3
    // has month 13 only in its last date and stays. Reservation 4 shows that the walk goes on past
    // a record it leaves out.
    WriteState(Scene({Input(1, 3, "外部入力3")},
                     {Reservation({1, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                      Reservation({2, 1, 3, "2009-13-05 21:00", "2009-13-05 22:00"}),
                      Reservation({3, 1, 3, "2009-04-06 21:00", "2009-04-06 22:00", 0x02, "2010-13-01"}),
                      Reservation({4, 1, 3, "2009-04-07 21:00", "2009-04-07 22:00"}),
                      Reservation({5, 1, 3, "2009-04-08 25:00", "2009-04-08 26:00", 0x08, "2010-04-01"})}));
    // Gives reservation 1 its station, which the FindReserve check below needs in order to
    // recognise the programme.
    WriteSchedule(ScheduleFile({"0001,0003,2009/04/05_21:00,\"局A\""}));
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    const std::vector<PROGRAMINFO*> programs = Programs(tv.GetReserveList());
    // Leaving out a reservation with unreadable times does not make the list incomplete: the walks
    // agreed on what mAgicTV5 holds, and that is what this answer is about.
    EXPECT_TRUE(tv.ReserveListIsWhole());
    ASSERT_EQ(programs.size(), 3u);
    EXPECT_EQ(programs[0]->m_dwReserveID, 1u);
    EXPECT_EQ(programs[1]->m_dwReserveID, 3u);
    EXPECT_EQ(programs[1]->m_tStart, At(2009, 4, 6, 21, 0));
    EXPECT_EQ(programs[2]->m_dwReserveID, 4u);

    PROGRAMINFO program;
    program.m_strStation = L"局A";
    program.m_tStart = At(2009, 4, 5, 21, 0);
    program.m_tEnd = At(2009, 4, 5, 22, 0);
    EXPECT_EQ(tv.FindReserve(&program), CmAgicTV::kReservedOnce);
    // FindReserve writes the ID of the reservation it found into the record passed in, both for a
    // match and for a collision.
    EXPECT_EQ(program.m_dwReserveID, 1u);
    struct Collision
    {
        CTime tStart;
        DWORD dwReserveID;
    };
    // Each programme runs from 21:30 to 22:30 and so overlaps a reservation from 21:00 to 22:00 by
    // half an hour. The one on 6 April meets the weekly reservation with the unreadable last date.
    for (const Collision& c : {Collision{At(2009, 4, 6, 21, 30), 3}, Collision{At(2009, 4, 7, 21, 30), 4}})
    {
        // A new record for each pass, so the ID checked at the end was written by this call.
        PROGRAMINFO other;
        other.m_strStation = L"局B";
        other.m_tStart = c.tStart;
        other.m_tEnd = c.tStart + CTimeSpan(3600);
        EXPECT_EQ(tv.FindReserve(&other), CmAgicTV::kReserveCollides);
        EXPECT_EQ(other.m_dwReserveID, c.dwReserveID);
    }
}

// mAgicTV5 ends its list with any answer but 0, and a busy mAgicTV5 may cut a
// walk short with the same answer: a list is trusted when two walks in a row
// list the same reservations, whatever the answer. The stand-in answers busy
// as it answers at the end of its list.
TEST_F(ReserveListTest, ListIsTrustedWhenTwoWalksAgreeWhateverEndsIt)
{
    const standin::State two =
        Scene({Input(1, 3, "外部入力3")}, {Reservation({1, 1, 3, "2009-04-05 21:00", "2009-04-05 22:00"}),
                                           Reservation({2, 1, 3, "2009-04-05 22:00", "2009-04-05 23:00"})});
    struct Case
    {
        const char* name;
        standin::State state;
        bool open;
        // What ReserveListIsWhole must answer after the listing. It is separate from the count,
        // since an empty list may be whole or not.
        bool whole;
        size_t listed;
    };
    std::vector<Case> cases;
    // Small answers and answers with the top bit set are both tried, so the end of a list must not
    // be recognised by one particular value or by its sign.
    for (const DWORD dwEnd : {1u, 2u, 0xFFFFFFFFu, 0x80004005u})
    {
        const Switch end = ListEnd(dwEnd);
        cases.push_back({"two listed", Switched(two, {end}), true, true, 2});
        // An empty list on which two walks agree is whole: the count of 0 is a real answer here.
        cases.push_back({"none held", Switched(Scene({Input(1, 3, "外部入力3")}), {end}), true, true, 0});
        // The first walk is cut at its first call; the next two agree.
        cases.push_back({"busy at the first call", Switched(two, {end, FailListingNext(1)}), true, true, 2});
        // Cut after the first reservation; the next two agree.
        cases.push_back(
            {"busy at a next call", Switched(two, {end, Fail("_TVM_GetNextReservation@12", dwEnd)}), true, true, 1});
    }
    // Two walks cut alike cannot be told from a list that short: nothing in
    // mAgicTV5's answers tells them apart.
    cases.push_back({"busy through two walks", Switched(two, {FailListingNext(2)}), true, true, 0});
    // Agreement between walks is not enough here: a list that keeps repeating its record has not
    // ended, so the one reservation is shown but the list is not whole.
    cases.push_back({"never ends", Switched(two, {RepeatNextReservations()}), true, false, 1});
    // The count is 0 as in "none held", yet the list is not whole. A caller has to ask
    // ReserveListIsWhole to tell the two apart.
    cases.push_back({"not open", two, false, false, 0});
    for (const Case& c : cases)
    {
        // The same case names come back for each end value, so the value is added to show which
        // one failed.
        SCOPED_TRACE(std::string(c.name) + ", list end " + std::to_string(c.state.switches.dwListEnd));
        WriteState(c.state);
        CmAgicTV tv;
        if (c.open)
        {
            ASSERT_TRUE(tv.Open(nullptr, 0));
        }
        // The listing comes first because ReserveListIsWhole, asked on the next line, speaks about
        // the walks made for it.
        EXPECT_EQ(static_cast<size_t>(tv.GetReserveList()->GetCount()), c.listed);
        EXPECT_EQ(tv.ReserveListIsWhole(), c.whole);
    }
}

} // namespace

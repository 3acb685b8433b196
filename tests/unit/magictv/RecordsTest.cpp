// The family's records: what a new record holds, what assignment copies, and
// CopyReserveInfo. The vendor layouts are fixed at compile time in VendorApi.h.
#include "ReserveScene.h"

#include <cstring>

namespace
{

// Every member of a PROGRAMINFO set to a value of its own.
void Fill(PROGRAMINFO& p)
{
    // The numbers run from 1 to 19 and the texts all differ, so an assignment that drops a member,
    // or copies it into another of the same type, shows up as a wrong value. Both flags are true,
    // the opposite of what a new record holds.
    p.m_dwExtra1 = 1;
    p.m_dwReserveID = 2;
    p.m_tStart = CTime(3);
    p.m_tEnd = CTime(4);
    p.m_strStation = L"局";
    p.m_strTitle = L"番組";
    p.m_strDescription = L"説明";
    p.m_dwGenre = 5;
    p.m_dwChannel = 6;
    p.m_strChannelName = L"外部入力";
    p.m_dwContinue = 7;
    p.m_dwExtra2 = 8;
    p.m_strExtra1 = L"x1";
    p.m_nDayGroup = 9;
    p.m_bExtra1 = 10;
    p.m_bExtra2 = 11;
    p.m_bExtra3 = 12;
    // Not 1: a new record already has mode 1, so a copy that skipped the mode would go unnoticed.
    p.m_nMode = 13;
    p.m_bOption = true;
    p.m_bKindHigh = true;
    p.m_bExtra4 = 14;
    p.m_dwExtra3 = 15;
    p.m_dwExtra4 = 16;
    p.m_dwExtra5 = 17;
    p.m_dwExtra6 = 18;
    p.m_strExtra2 = L"x2";
    p.m_strExtra3 = L"x3";
    // Needs more than 32 bits: a copy cut down to a DWORD would arrive as 0x23456789 and fail the
    // comparison.
    p.m_ullExtra = 0x123456789ULL;
    p.m_bExtra5 = 19;
}

// Compares every member but m_bExtra5.
void ExpectSameContent(const PROGRAMINFO& a, const PROGRAMINFO& b)
{
    // EXPECT and not ASSERT, so that one run reports each member that differs. m_bExtra5 is left
    // to the caller, since assignment does not carry it over.
    EXPECT_EQ(a.m_dwExtra1, b.m_dwExtra1);
    EXPECT_EQ(a.m_dwReserveID, b.m_dwReserveID);
    EXPECT_EQ(a.m_tStart, b.m_tStart);
    EXPECT_EQ(a.m_tEnd, b.m_tEnd);
    EXPECT_EQ(a.m_strStation, b.m_strStation);
    EXPECT_EQ(a.m_strTitle, b.m_strTitle);
    EXPECT_EQ(a.m_strDescription, b.m_strDescription);
    EXPECT_EQ(a.m_dwGenre, b.m_dwGenre);
    EXPECT_EQ(a.m_dwChannel, b.m_dwChannel);
    EXPECT_EQ(a.m_strChannelName, b.m_strChannelName);
    EXPECT_EQ(a.m_dwContinue, b.m_dwContinue);
    EXPECT_EQ(a.m_dwExtra2, b.m_dwExtra2);
    EXPECT_EQ(a.m_strExtra1, b.m_strExtra1);
    EXPECT_EQ(a.m_nDayGroup, b.m_nDayGroup);
    EXPECT_EQ(a.m_bExtra1, b.m_bExtra1);
    EXPECT_EQ(a.m_bExtra2, b.m_bExtra2);
    EXPECT_EQ(a.m_bExtra3, b.m_bExtra3);
    EXPECT_EQ(a.m_nMode, b.m_nMode);
    EXPECT_EQ(a.m_bOption, b.m_bOption);
    EXPECT_EQ(a.m_bKindHigh, b.m_bKindHigh);
    EXPECT_EQ(a.m_bExtra4, b.m_bExtra4);
    EXPECT_EQ(a.m_dwExtra3, b.m_dwExtra3);
    EXPECT_EQ(a.m_dwExtra4, b.m_dwExtra4);
    EXPECT_EQ(a.m_dwExtra5, b.m_dwExtra5);
    EXPECT_EQ(a.m_dwExtra6, b.m_dwExtra6);
    EXPECT_EQ(a.m_strExtra2, b.m_strExtra2);
    EXPECT_EQ(a.m_strExtra3, b.m_strExtra3);
    EXPECT_EQ(a.m_ullExtra, b.m_ullExtra);
}

TEST(RecordsTest, NewProgramIsEmptyButForModeOne)
{
    const PROGRAMINFO p;
    // A braced list has a single element type, so a member that stops being a DWORD breaks the
    // build here instead of being converted silently.
    for (DWORD value : {p.m_dwExtra1, p.m_dwReserveID, p.m_dwGenre, p.m_dwChannel, p.m_dwContinue, p.m_dwExtra2,
                        p.m_dwExtra3, p.m_dwExtra4, p.m_dwExtra5, p.m_dwExtra6})
    {
        EXPECT_EQ(value, 0u);
    }
    // Addresses, so that the record's own strings are looked at and not copies of them.
    for (const CString* text : {&p.m_strStation, &p.m_strTitle, &p.m_strDescription, &p.m_strChannelName,
                                &p.m_strExtra1, &p.m_strExtra2, &p.m_strExtra3})
    {
        EXPECT_TRUE(text->IsEmpty());
    }
    for (BYTE value : {p.m_bExtra1, p.m_bExtra2, p.m_bExtra3, p.m_bExtra4, p.m_bExtra5})
    {
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(p.m_tStart, CTime(0));
    EXPECT_EQ(p.m_tEnd, CTime(0));
    EXPECT_EQ(p.m_nDayGroup, 0);
    EXPECT_FALSE(p.m_bOption);
    EXPECT_FALSE(p.m_bKindHigh);
    EXPECT_EQ(p.m_ullExtra, 0u);
    EXPECT_EQ(p.m_nMode, 1);
}

TEST(RecordsTest, AssignmentCopiesAllButExtra5)
{
    PROGRAMINFO source;
    Fill(source);
    PROGRAMINFO target;
    // 77 differs from the 0 of a new record and from the 19 that Fill gives the source, so the
    // last check tells a kept value from a cleared or a copied one.
    target.m_bExtra5 = 77;
    // Assignment has to return the target itself, not a copy, or chained assignments would work on
    // a temporary.
    PROGRAMINFO& result = (target = source);
    EXPECT_EQ(&result, &target);
    ExpectSameContent(target, source);
    EXPECT_EQ(target.m_bExtra5, 77);
}

TEST(RecordsTest, KeywordRecordIsEmptyAndCopiesEverything)
{
    KEYWORDINFO empty;
    // The OR is 0 only when each field is 0, so one stray bit in one of them is enough to fail.
    EXPECT_EQ(empty.m_dwKey1 | empty.m_dwKey2 | empty.m_dwKey3 | empty.m_dwKey4 | empty.m_dwKey5, 0u);
    EXPECT_EQ(empty.m_bKey1 | empty.m_bKey2 | empty.m_bKey3, 0);
    EXPECT_TRUE(empty.m_strKey1.IsEmpty() && empty.m_strKey2.IsEmpty() && empty.m_strKey3.IsEmpty() &&
                empty.m_strKey4.IsEmpty());

    KEYWORDINFO source;
    // Eight different numbers and four different texts: two members swapped by the assignment
    // would be seen. Here no member is exempt, unlike m_bExtra5 of a PROGRAMINFO.
    source.m_dwKey1 = 1;
    source.m_dwKey2 = 2;
    source.m_dwKey3 = 3;
    source.m_dwKey4 = 4;
    source.m_strKey1 = L"a";
    source.m_strKey2 = L"b";
    source.m_strKey3 = L"c";
    source.m_strKey4 = L"d";
    source.m_bKey1 = 5;
    source.m_dwKey5 = 6;
    source.m_bKey2 = 7;
    source.m_bKey3 = 8;
    KEYWORDINFO target;
    target = source;
    EXPECT_EQ(target.m_dwKey1, 1u);
    EXPECT_EQ(target.m_dwKey2, 2u);
    EXPECT_EQ(target.m_dwKey3, 3u);
    EXPECT_EQ(target.m_dwKey4, 4u);
    EXPECT_EQ(target.m_strKey1, L"a");
    EXPECT_EQ(target.m_strKey2, L"b");
    EXPECT_EQ(target.m_strKey3, L"c");
    EXPECT_EQ(target.m_strKey4, L"d");
    EXPECT_EQ(target.m_bKey1, 5);
    EXPECT_EQ(target.m_dwKey5, 6u);
    EXPECT_EQ(target.m_bKey2, 7);
    EXPECT_EQ(target.m_bKey3, 8);
}

TEST(RecordsTest, NewReserveRecordIsEmptyAndAPlainObject)
{
    RESERVEINFO info;
    EXPECT_TRUE(info.m_strStation.IsEmpty());
    EXPECT_EQ(info.m_dwKind, 0u);
    const tagTVMRESERVEINFO zero = {};
    // Compares raw bytes, so a constructor that leaves a single field of the vendor record unset
    // can fail here, also for fields no other test names.
    EXPECT_EQ(std::memcmp(&info.m_tvmReserve, &zero, sizeof zero), 0);
    // No run-time class of its own.
    EXPECT_EQ(info.GetRuntimeClass(), RUNTIME_CLASS(CObject));
}

TEST(RecordsTest, CopyReserveInfoCopiesStationKindAndTheWholeRecord)
{
    RESERVEINFO source;
    source.m_strStation = L"テスト局";
    source.m_dwKind = 20000;
    // Every byte of the vendor record set, passed-through fields included.
    auto* bytes = reinterpret_cast<unsigned char*>(&source.m_tvmReserve);
    // The pattern starts 1, 8, 15 and wraps at byte 37 (37 * 7 + 1 = 260, stored as 4). It repeats
    // only after 256 bytes, so a copy shifted by a few bytes does not match.
    for (size_t i = 0; i < sizeof source.m_tvmReserve; ++i)
    {
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    // Set after the fill, which would overwrite it. The low byte 0x0A has bits 1 and 3, Monday and
    // Wednesday when Sunday is bit 0.
    source.m_tvmReserve.dwContinue = 0x0504280A; // Monday and Wednesday until 2010-04-05

    RESERVEINFO target;
    // A station already in the target has to be replaced, not kept or appended to.
    target.m_strStation = L"old";
    CopyReserveInfo(&source, &target);
    EXPECT_EQ(target.m_strStation, L"テスト局");
    EXPECT_EQ(target.m_dwKind, 20000u);
    // Covered by the byte comparison too, but that one only says that something differs; this one
    // shows the value.
    EXPECT_EQ(target.m_tvmReserve.dwContinue, 0x0504280Au);
    EXPECT_EQ(std::memcmp(&target.m_tvmReserve, &source.m_tvmReserve, sizeof source.m_tvmReserve), 0);
}

} // namespace

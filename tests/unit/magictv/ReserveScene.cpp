#include "ReserveScene.h"

#include <cstdio>
#include <stdexcept>

void ReserveScene::SetUp()
{
    StandinScene::SetUp();
    m_pOverride.reset(new scene::FolderOverride);
    m_pOverride->Set(L"Datas", m_datas.path().wstring());
}

void ReserveScene::TearDown()
{
    // The fixed time is static in CTime, so left set it would carry over into the next test of the
    // process.
    CTime::ClearFixedCurrentTime();
    m_pOverride.reset();
    StandinScene::TearDown();
}

std::wstring ReserveScene::SchedulePath() const
{
    return m_datas.path().wstring() + L"\\ExSchedule.dat";
}

void ReserveScene::WriteSchedule(const std::string& bytes)
{
    scene::MakeFile(SchedulePath(), bytes);
}

std::string ReserveScene::ReadSchedule() const
{
    return scene::ReadFileBytes(SchedulePath());
}

bool ReserveScene::ScheduleExists() const
{
    return scene::Exists(SchedulePath());
}

std::vector<std::wstring> ReserveScene::DataFiles() const
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((m_datas.path().wstring() + L"\\*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
            {
                names.push_back(name);
            }
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    return names;
}

void ReserveScene::SetNow(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    CTime::SetFixedCurrentTime(At(nYear, nMonth, nDay, nHour, nMinute, nSecond).GetTime());
}

CTime At(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    return CTime(nYear, nMonth, nDay, nHour, nMinute, nSecond);
}

SYSTEMTIME Minute(const char* pszTime)
{
    int nYear = 0, nMonth = 0, nDay = 0, nHour = 0, nMinute = 0;
    char cEnd = 0;
    // The closing %c catches whatever follows the minutes: "2010-01-01 09:05" converts five fields
    // and passes, "2010-01-01 09:05:30" converts six and throws, and a text that stops early
    // converts fewer and throws too.
    if (std::sscanf(pszTime, "%d-%d-%d %d:%d%c", &nYear, &nMonth, &nDay, &nHour, &nMinute, &cEnd) != 5)
    {
        throw std::invalid_argument(std::string("not a time: ") + pszTime);
    }
    SYSTEMTIME t = {};
    t.wYear = static_cast<WORD>(nYear);
    t.wMonth = static_cast<WORD>(nMonth);
    t.wDay = static_cast<WORD>(nDay);
    t.wHour = static_cast<WORD>(nHour);
    t.wMinute = static_cast<WORD>(nMinute);
    return t;
}

standin::Reservation Reservation(const ReservationFields& r)
{
    standin::Reservation reservation;
    reservation.dwReserveID = r.dwId;
    reservation.channel.wChannelNo = static_cast<WORD>(r.nChannelNo);
    reservation.channel.dwChannel = r.dwChannel;
    reservation.stStart = Minute(r.pszStart);
    reservation.stEnd = Minute(r.pszEnd);
    reservation.dwContinue = r.dwWeekdays & 0xFF;
    if (r.pszUntil != nullptr)
    {
        // Bytes 1 to 3: the year from 1970, the month, the day.
        const SYSTEMTIME until = Minute((std::string(r.pszUntil) + " 00:00").c_str());
        // For weekdays 0x12 and until 2010-04-11 the parts are 0x12, 40 << 8 = 0x2800, 4 << 16 =
        // 0x40000 and 11 << 24 = 0x0B000000, together 0x0B042812.
        reservation.dwContinue |= static_cast<DWORD>(until.wYear - 1970) << 8 | static_cast<DWORD>(until.wMonth) << 16 |
                                  static_cast<DWORD>(until.wDay) << 24;
    }
    if (r.pszChannelName != nullptr)
    {
        reservation.channel.strName = standin::Utf8ToWide(r.pszChannelName);
    }
    if (r.pszTitle != nullptr)
    {
        reservation.strTitle = standin::Utf8ToWide(r.pszTitle);
    }
    return reservation;
}

std::vector<PROGRAMINFO*> Programs(CObList* pList)
{
    std::vector<PROGRAMINFO*> programs;
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;)
    {
        // These are the list's own pointers, not copies, so they stay valid just as long as its
        // elements do.
        programs.push_back(reinterpret_cast<PROGRAMINFO*>(pList->GetNext(pos)));
    }
    return programs;
}

std::string ScheduleFile(std::initializer_list<const char*> lines)
{
    // The literal is split because the E of "ExSchedule" is a hex digit and would otherwise be
    // read as part of the escape \xBF.
    std::string bytes = "\xEF\xBB\xBF"
                        "ExSchedule File(2.0.0) charset=UTF-8\r\n";
    for (const char* line : lines)
    {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

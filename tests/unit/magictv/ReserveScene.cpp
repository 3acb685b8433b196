#include "ReserveScene.h"

#include <fstream>
#include <sstream>

void ReserveScene::SetUp()
{
    StandinScene::SetUp();
    m_pOverride.reset(new scene::FolderOverride);
    m_pOverride->Set(L"Datas", m_datas.path().wstring());
}

void ReserveScene::TearDown()
{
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

std::string Input(int nChannelNo, DWORD dwChannel, const char* pszName)
{
    return Scene({"[input]", ("channel-no = " + std::to_string(nChannelNo)).c_str(),
                  ("channel = " + std::to_string(dwChannel)).c_str(),
                  (std::string("name = \"") + pszName + "\"").c_str()});
}

std::string Reservation(const ReservationLines& r)
{
    std::string text =
        Scene({"[reservation]", ("id = " + std::to_string(r.dwId)).c_str(),
               ("channel-no = " + std::to_string(r.nChannelNo)).c_str(),
               ("channel = " + std::to_string(r.dwChannel)).c_str(), (std::string("start = ") + r.pszStart).c_str(),
               (std::string("end = ") + r.pszEnd).c_str(), ("weekdays = " + std::to_string(r.dwWeekdays)).c_str()});
    if (r.pszUntil != nullptr)
    {
        text += std::string("until = ") + r.pszUntil + "\n";
    }
    if (r.pszChannelName != nullptr)
    {
        text += std::string("channel-name = \"") + r.pszChannelName + "\"\n";
    }
    if (r.pszTitle != nullptr)
    {
        text += std::string("title = \"") + r.pszTitle + "\"\n";
    }
    return text;
}

std::vector<PROGRAMINFO*> Programs(CObList* pList)
{
    std::vector<PROGRAMINFO*> programs;
    for (POSITION pos = pList->GetHeadPosition(); pos != nullptr;)
    {
        programs.push_back(reinterpret_cast<PROGRAMINFO*>(pList->GetNext(pos)));
    }
    return programs;
}

std::string ScheduleFile(std::initializer_list<const char*> lines)
{
    std::string bytes = "\xEF\xBB\xBF"
                        "ExSchedule File(2.0.0) charset=UTF-8\r\n";
    for (const char* line : lines)
    {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// What the tests of CmAgicTV's reservation side share: a stand-in scene with
// the family's data folder of the test's own (redirected through the folder
// override, put back afterwards), a fixed clock, the way to the class's
// private operations, and small builders of scene lines.
#pragma once

#include "StandinScene.h"

#include "magictv/Records.h"
#include "magictv/mAgicTV.h"
#include "support/TempDir.h"
#include "unit/family/Scene.h"

#include <memory>
#include <string>
#include <vector>

// Failure messages show a CString as its text.
inline void PrintTo(const CString& str, std::ostream* os)
{
    *os << testing::PrintToString(str.str());
}

// The private operations of CmAgicTV, for the tests that must reach them.
struct CmAgicTVTestAccess
{
    static bool FirstInput(CmAgicTV& tv, DWORD* pdwPosition, tagTVCHANNELINFO* pInfo)
    {
        return tv._GetFirstExternalInput(pdwPosition, pInfo);
    }
    static bool NextInput(CmAgicTV& tv, DWORD* pdwPosition, tagTVCHANNELINFO* pInfo)
    {
        return tv._GetNextExternalInput(pdwPosition, pInfo);
    }
    static int FindPreset(CmAgicTV& tv, const wchar_t* pszStation, tagTVCHANNELINFO* pInfo)
    {
        return tv._FindPresetToChannelInfo(pszStation, pInfo);
    }
    static int ExternalPreset(CmAgicTV& tv, DWORD dwIndex, CString& strStation, tagTVCHANNELINFO* pInfo)
    {
        return tv._GetExternalPreset(dwIndex, strStation, pInfo);
    }
    static CString ChannelName(CmAgicTV& tv, tagTVCHANNELINFO* pInfo) { return tv._GetChannelName(pInfo); }

    static void ClearRecord(CmAgicTV& tv, tagTVMRESERVEINFO* pInfo) { tv._ClerTvmReserveInfo(pInfo); }
    static void ToReserve(CmAgicTV& tv, RESERVEINFO* pInfo, PROGRAMINFO* pProgram)
    {
        tv._SetReserveInfo(pInfo, pProgram);
    }
    static void ToProgram(CmAgicTV& tv, PROGRAMINFO* pProgram, RESERVEINFO* pInfo)
    {
        tv._SetProgramInfo(pProgram, pInfo);
    }

    static CString ScheduleName(CmAgicTV& tv) { return tv._GetExScheduleName(); }
    static CString DateKey(CmAgicTV& tv, tagTVMRESERVEINFO* pInfo) { return tv._GetContinueDate(pInfo); }
    static CString ScheduleLine(CmAgicTV& tv, RESERVEINFO* pInfo) { return tv._ExScheduleData(pInfo); }
    static bool ReadSchedule(CmAgicTV& tv, RESERVEINFO* pInfo) { return tv._GetExSchedule(pInfo); }
    static bool WriteSchedule(CmAgicTV& tv, RESERVEINFO* pInfo) { return tv._SetExSchedule(pInfo); }
    static bool SweepSchedule(CmAgicTV& tv, RESERVEINFO* pLeaveOut) { return tv._DeleteExSchedule(pLeaveOut); }

    static bool FindById(CmAgicTV& tv, DWORD dwReserveID, RESERVEINFO* pInfo)
    {
        return tv._FindReservation(dwReserveID, pInfo);
    }
    static bool FindByStart(CmAgicTV& tv, RESERVEINFO* pInfo) { return tv._FindReservation(pInfo); }
    static bool FirstReservation(CmAgicTV& tv, DWORD* pdwPosition, RESERVEINFO* pInfo)
    {
        return tv._GetFirstReservation(pdwPosition, pInfo);
    }
    static bool NextReservation(CmAgicTV& tv, DWORD* pdwPosition, RESERVEINFO* pInfo)
    {
        return tv._GetNextReservation(pdwPosition, pInfo);
    }

    static bool Register(CmAgicTV& tv, RESERVEINFO* pInfo, bool bFlag) { return tv._SetReservation(pInfo, bFlag); }
    static bool Modify(CmAgicTV& tv, RESERVEINFO* pInfo) { return tv._UpdateContinueReservation(pInfo); }
    static bool ModifyInDialog(CmAgicTV& tv, RESERVEINFO* pInfo) { return tv._UpdateContinueReservationDlg(pInfo); }
    static bool ModifyRunning(CmAgicTV& tv, RESERVEINFO* pInfo) { return tv._UpdateRecoding(pInfo); }
    static bool Stop(CmAgicTV& tv, unsigned long ulReserveID) { return tv._StopRecoding(ulReserveID); }
    static bool Delete(CmAgicTV& tv, unsigned long ulReserveID) { return tv._DeleteReservation(ulReserveID); }
};

class ReserveScene : public StandinScene
{
protected:
    void SetUp() override;
    void TearDown() override;

    // ExSchedule.dat in the test's data folder, as bytes.
    std::wstring SchedulePath() const;
    void WriteSchedule(const std::string& bytes);
    std::string ReadSchedule() const;
    bool ScheduleExists() const;
    // The names in the data folder.
    std::vector<std::wstring> DataFiles() const;

    // Fixes "now" for the test.
    static void SetNow(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0);

    TempDir m_datas;

private:
    std::unique_ptr<scene::FolderOverride> m_pOverride;
};

// A local time.
CTime At(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond = 0);

// A local time "YYYY-MM-DD hh:mm" as a state file gives it, with no seconds,
// milliseconds or weekday; a malformed one throws.
SYSTEMTIME Minute(const char* pszTime);

// A reservation of the stand-in. Times are "YYYY-MM-DD hh:mm"; weekdays the
// mask (0: one-off), until the last date of the repeat "YYYY-MM-DD"; texts
// UTF-8.
struct ReservationFields
{
    DWORD dwId;
    int nChannelNo;
    DWORD dwChannel;
    const char* pszStart;
    const char* pszEnd;
    DWORD dwWeekdays = 0;
    const char* pszUntil = nullptr;
    const char* pszTitle = nullptr;
    const char* pszChannelName = nullptr;
};
standin::Reservation Reservation(const ReservationFields& r);

// The elements of a reservation list.
std::vector<PROGRAMINFO*> Programs(CObList* pList);

// The file as the program writes it: the byte-order mark, the header line
// and the given lines, each ended by CR LF.
std::string ScheduleFile(std::initializer_list<const char*> lines);

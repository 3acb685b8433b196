// CTollam: the family's data folders and file names.
#include "family/Tollam.h"

#include "afx/Environment.h"
#include "afx/Handles.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace
{

const wchar_t kFoldersKey[] = L"Software\\Tollam\\Folders";
const wchar_t kMakerFolder[] = L"Brennock";
const wchar_t kFamilyFolder[] = L"Tollam";
const wchar_t kGuideFolder[] = L"TvGuide";
const wchar_t kDatasFolder[] = L"Datas";

constexpr Time64 kDaySeconds = 86400;
// The TV day begins at this local hour.
constexpr int kTvDayStartHour = 5;

bool PathExists(const CString& strPath)
{
    return ::GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}

void CreateFolderIfMissing(const CString& strPath)
{
    if (!PathExists(strPath))
    {
        ::CreateDirectoryW(strPath, nullptr);
    }
}

// Whether the time falls before the start of the TV day of its calendar day;
// a time the run time cannot break down counts as such.
bool BeforeTvDayStart(CTime tTime)
{
    struct tm fields = {};
    return !tTime.GetLocalTm(&fields) || fields.tm_hour < kTvDayStartHour;
}

} // namespace

CTollam::CTollam() : m_hPomFrayWnd(nullptr) {}

bool GetFoldersValue(const wchar_t* pszName, CString& strValue)
{
    afx::RegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kFoldersKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    {
        return true;
    }
    const HKEY hKey = key.get();

    DWORD dwType = 0;
    DWORD cbData = 0;
    if (::RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, &cbData) == ERROR_SUCCESS && dwType == REG_SZ)
    {
        // The stored data need not end in a NUL, nor hold whole characters:
        // read it into a zeroed buffer with room for one more and cut it at
        // its first NUL.
        std::vector<wchar_t> buffer(cbData / sizeof(wchar_t) + 2, L'\0');
        DWORD cbRead = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (::RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(buffer.data()), &cbRead) ==
                ERROR_SUCCESS &&
            dwType == REG_SZ)
        {
            strValue = buffer.data();
        }
    }
    return true;
}

CString CTollam::_GetSpecialFolder(REFKNOWNFOLDERID rFolder)
{
    return afx::KnownFolder(rFolder);
}

CString CTollam::_GetAppDataFolders(const wchar_t* pszSubFolder)
{
    CString strPath = afx::ProfileFolder(L"APPDATA", FOLDERID_RoamingAppData);
    if (strPath.IsEmpty())
    {
        return CString();
    }
    strPath += L'\\';
    strPath += kMakerFolder;
    CreateFolderIfMissing(strPath);

    if (pszSubFolder && *pszSubFolder)
    {
        strPath += L'\\';
        strPath += pszSubFolder;
        CreateFolderIfMissing(strPath);
    }
    return strPath;
}

CString CTollam::_GetFolders(const wchar_t* pszSubFolder)
{
    CString strPath;
    GetFoldersValue(pszSubFolder, strPath);
    if (strPath.IsEmpty())
    {
        strPath = _GetAppDataFolders(kFamilyFolder);
        if (strPath.IsEmpty())
        {
            strPath = _GetExePath();
        }
        if (pszSubFolder && *pszSubFolder)
        {
            strPath += L'\\';
            strPath += pszSubFolder;
        }
    }
    // Only the last level: an override whose parent is missing stays missing,
    // and the caller's file operation fails there.
    CreateFolderIfMissing(strPath);
    return strPath;
}

CString CTollam::GetTvGuideFolder()
{
    return _GetFolders(kGuideFolder);
}

CString CTollam::GetDatasFolder()
{
    return _GetFolders(kDatasFolder);
}

CString CTollam::GetStartupFolder()
{
    return _GetSpecialFolder(FOLDERID_Startup);
}

CString CTollam::GetStationListFileName()
{
    return _GetExePath() + L"\\TvStation.dat";
}

CString CTollam::GetTvGuideListFileName()
{
    return GetDatasFolder() + L"\\TvGuideList.dat";
}

CString CTollam::GetTvSearchFileName()
{
    return GetDatasFolder() + L"\\TvSearch.dat";
}

CTime CTollam::GetTvCuideTime(int nDays)
{
    const CTime tNow = CTime::GetCurrentTime();
    Time64 nOffset = nDays;
    if (BeforeTvDayStart(tNow))
    {
        --nOffset;
    }
    return tNow + CTimeSpan(nOffset * kDaySeconds);
}

CString CTollam::GetTvGuideFileName(int nDays)
{
    return GetTvGuideFileName(CTime::GetCurrentTime() + CTimeSpan(static_cast<Time64>(nDays) * kDaySeconds));
}

CString CTollam::GetTvGuideFileName(CTime tTime)
{
    if (BeforeTvDayStart(tTime))
    {
        tTime -= CTimeSpan(kDaySeconds);
    }

    CString strDate;
    struct tm fields = {};
    if (tTime.GetLocalTm(&fields))
    {
        strDate.Format(L"%04d%02d%02d.csv", fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday);
    }
    return GetTvGuideFolder() + L"\\TvGuide" + strDate;
}

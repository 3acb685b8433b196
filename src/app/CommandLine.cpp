#include "app/CommandLine.h"

#include <shellapi.h>

namespace
{

bool IsExistingFile(const CString& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(strPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path made full against this process's current folder; as given when
// the system cannot make it full.
CString FullPath(const CString& strPath)
{
    const DWORD cch = ::GetFullPathNameW(strPath, 0, nullptr, nullptr);
    if (cch == 0)
    {
        return strPath;
    }
    CString strFull;
    const DWORD cchGot = ::GetFullPathNameW(strPath, cch, strFull.GetBuffer(static_cast<int>(cch)), nullptr);
    if (cchGot == 0 || cchGot >= cch)
    {
        return strPath;
    }
    strFull.ReleaseBuffer(static_cast<int>(cchGot));
    return strFull;
}

} // namespace

bool IsUnregisterCommand(const CString& strCmdLine)
{
    CString strText(strCmdLine);
    strText.Trim();
    return strText.CompareNoCase(L"/unregister") == 0;
}

std::vector<CString> FilesOfCommandLine(const CString& strCmdLine)
{
    if (IsUnregisterCommand(strCmdLine))
    {
        return {};
    }
    CString strWhole(strCmdLine);
    strWhole.Remove(L'"');
    strWhole.Trim();
    if (strWhole.IsEmpty())
    {
        return {};
    }
    if (IsExistingFile(strWhole))
    {
        return {FullPath(strWhole)};
    }

    // The system's splitting takes the first word as the program's name, by
    // rules of its own: a stand-in name goes first.
    const CString strLine = L"Yorvane " + strCmdLine;
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(strLine, &nArgs);
    if (!ppArgs)
    {
        return {FullPath(strWhole)};
    }
    std::vector<CString> paths;
    for (int i = 1; i < nArgs; ++i)
    {
        if (ppArgs[i][0] != L'\0')
        {
            paths.push_back(FullPath(ppArgs[i]));
        }
    }
    ::LocalFree(ppArgs);
    return paths;
}

#include "app/CommandLine.h"

#include <shellapi.h>

namespace
{

bool IsExistingFile(const CString& strPath)
{
    const DWORD dwAttributes = ::GetFileAttributesW(strPath);
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::vector<CString> FilesOfCommandLine(const CString& strCmdLine)
{
    CString strWhole(strCmdLine);
    strWhole.Remove(L'"');
    strWhole.Trim();
    if (strWhole.IsEmpty())
    {
        return {};
    }
    if (IsExistingFile(strWhole))
    {
        return {strWhole};
    }

    // The system's splitting takes the first word as the program's name, by
    // rules of its own: a stand-in name goes first.
    const CString strLine = L"Yorvane " + strCmdLine;
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(strLine, &nArgs);
    if (!ppArgs)
    {
        return {strWhole};
    }
    std::vector<CString> paths;
    for (int i = 1; i < nArgs; ++i)
    {
        if (ppArgs[i][0] != L'\0')
        {
            paths.emplace_back(ppArgs[i]);
        }
    }
    ::LocalFree(ppArgs);
    return paths;
}

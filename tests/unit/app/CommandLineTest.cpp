#include "app/CommandLine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::wstring> Files(const std::wstring& line)
{
    std::vector<std::wstring> files;
    for (const CString& file : FilesOfCommandLine(CString(line.c_str())))
    {
        files.emplace_back(file.GetString());
    }
    return files;
}

} // namespace

TEST(CommandLineTest, SplitsAsWindowsDoesUnlessTheWholeNamesAFile)
{
    TempDir dir;
    const std::wstring blank = dir.Write("with blank.tvpid", "x").wstring();
    struct Case
    {
        const char* name;
        std::wstring line;
        std::vector<std::wstring> want;
    } cases[] = {
        {"empty", L"", {}},
        {"blanks only", L"  ", {}},
        {"one quoted", L"\"C:\\no where\\a.tvpid\"", {L"C:\\no where\\a.tvpid"}},
        {"two quoted", L"\"C:\\no where\\a.tvpid\" \"C:\\b.tvpid\"", {L"C:\\no where\\a.tvpid", L"C:\\b.tvpid"}},
        {"two bare", L"C:\\a.tvpi C:\\b.tvpid", {L"C:\\a.tvpi", L"C:\\b.tvpid"}},
        {"quoted and bare", L"\"C:\\x y\\a.tvpi\" C:\\b.tvpid", {L"C:\\x y\\a.tvpi", L"C:\\b.tvpid"}},
        {"an existing file with blanks, unquoted", blank, {blank}},
        {"an existing file, quoted, blanks around", L" \"" + blank + L"\" ", {blank}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Files(c.line), c.want);
    }
}

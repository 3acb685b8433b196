/*
 * Checks how a command line is split into file paths and when it counts as the request to
 * unregister. Each test walks a table of cases under SCOPED_TRACE, so a failure names its case.
 * Files turns the CString results into std::wstring for comparison with the expected lists.
 * Relative paths depend on the process's current folder, which CurrentFolder changes and puts
 * back.
 */
#include "app/CommandLine.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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

// The process's current folder for the length of a test.
class CurrentFolder
{
public:
    explicit CurrentFolder(const std::wstring& folder)
    {
        ::GetCurrentDirectoryW(MAX_PATH, m_before);
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which googletest
        // does not allow in a constructor.
        EXPECT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
    }
    ~CurrentFolder() { ::SetCurrentDirectoryW(m_before); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    wchar_t m_before[MAX_PATH] = {};
};

} // namespace

TEST(CommandLineTest, SplitsAsWindowsDoesUnlessTheWholeNamesAFile)
{
    TempDir dir;
    // The file has to exist: only then is the unquoted name with its blank one path. Without such
    // a file a line splits at its blanks, as "C:\a.tvpi C:\b.tvpid" does into two.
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

// A later start hands its paths to a running copy whose current folder may be
// another: every path leaves made full against the start's own folder.
TEST(CommandLineTest, RelativePathsAreMadeFullAgainstTheCurrentFolder)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    // Declared after dir and so destroyed before it: the process has left "sub" by the time the
    // temporary folder goes.
    const CurrentFolder current((dir / "sub").wstring());
    const std::wstring sub = (dir / "sub").wstring();
    const std::wstring top = dir.path().wstring();
    // The one file written here; the other cases name files that do not exist and are made full
    // all the same, so "..\b.tvpid" becomes b.tvpid in the folder above "sub".
    dir.Write("sub\\with blank.tvpid", "x");
    const std::wstring blank = sub + L"\\with blank.tvpid";

    struct Case
    {
        const char* name;
        std::wstring line;
        std::vector<std::wstring> want;
    } cases[] = {
        {"bare and quoted", L"a.tvpid \"b c.tvpi\"", {sub + L"\\a.tvpid", sub + L"\\b c.tvpi"}},
        {"into and out of folders",
         L"x\\a.tvpid ..\\b.tvpid .\\c.tvpid",
         {sub + L"\\x\\a.tvpid", top + L"\\b.tvpid", sub + L"\\c.tvpid"}},
        {"an existing file with blanks, unquoted", L"with blank.tvpid", {blank}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Files(c.line), c.want);
    }
}

// The switch is the bare word alone; anything a browser or Explorer passes
// (quoted paths, a file beside it) stays a file.
TEST(CommandLineTest, OnlyTheBareSwitchUnregisters)
{
    struct Case
    {
        const char* name;
        const wchar_t* line;
        bool unregister;
        // A line that is not the switch gives its words as files, the switch's own word included:
        // /unregister followed by one quoted path counts 2.
        size_t files;
    } cases[] = {
        {"bare", L"/unregister", true, 0},
        {"another case, blanks around", L"  /UnRegister ", true, 0},
        {"quoted: a file of that name", L"\"/unregister\"", false, 1},
        {"with a file", L"/unregister \"C:\\a.tvpid\"", false, 2},
        {"a file of a similar name", L"\"C:\\x\\unregister.tvpid\"", false, 1},
        {"another switch", L"/register", false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsUnregisterCommand(CString(c.line)), c.unregister);
        EXPECT_EQ(FilesOfCommandLine(CString(c.line)).size(), c.files);
    }
}

// Where libraries loaded at run time come from: the program's folder, then the
// absolute folders of PATH in order, never the current folder.
#include "afx/LibrarySearch.h"
#include "afx/Handles.h"
#include "afx/WinApp.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::wstring FolderOf(const std::wstring& path)
{
    return fs::path(path).parent_path().wstring();
}

// The folder a loaded library came from; empty for none. The library is freed.
std::wstring LoadedFrom(const afx::LibraryModule& library)
{
    if (!library)
    {
        return std::wstring();
    }
    return FolderOf(afx::ModuleFileName(library.get()).GetString());
}

class LibrarySearchTest : public testing::Test
{
protected:
    LibrarySearchTest()
    {
        wchar_t path[32767];
        const DWORD cch = ::GetEnvironmentVariableW(L"PATH", path, 32767);
        m_path.assign(path, cch < 32767 ? cch : 0);
        m_current = fs::current_path();
    }
    ~LibrarySearchTest() override
    {
        fs::current_path(m_current);
        ::SetEnvironmentVariableW(L"PATH", m_path.c_str());
    }

    // A copy of the probe library under that name in a folder of the scene,
    // made when missing; returns the folder.
    fs::path Plant(const std::string& folder, const wchar_t* pszName) const
    {
        const fs::path dir = m_dir / folder;
        fs::create_directories(dir);
        fs::copy_file(fs::path(kProgramFolder()) / L"ProbeLibrary.dll", dir / pszName);
        return dir;
    }

    static std::wstring kProgramFolder() { return FolderOf(afx::ModuleFileName(nullptr).GetString()); }

    TempDir m_dir;

private:
    std::wstring m_path;
    fs::path m_current;
};

} // namespace

TEST_F(LibrarySearchTest, TheProgramsFolderComesFirst)
{
    // A copy on PATH does not win over the one beside the program.
    ::SetEnvironmentVariableW(L"PATH", Plant("path", L"ProbeLibrary.dll").c_str());
    EXPECT_EQ(LoadedFrom(afx::LoadLibraryFromProgramOrPath(L"ProbeLibrary.dll")), kProgramFolder());
}

TEST_F(LibrarySearchTest, PathIsSearchedInOrderPassingOverWhatIsNotAnAbsoluteFolder)
{
    const fs::path current = Plant("current", L"PathProbe.dll");
    Plant("current\\relative", L"PathProbe.dll");
    const fs::path first = Plant("first", L"PathProbe.dll");
    const fs::path second = Plant("second", L"PathProbe.dll");
    fs::create_directories(m_dir / "empty");
    fs::current_path(current);

    // Empty and relative entries, the current folder (as it stands and
    // written otherwise), a folder without the library, then a quoted one.
    std::wstring upper = current.wstring();
    for (wchar_t& ch : upper)
    {
        ch = static_cast<wchar_t>(::towupper(ch));
    }
    const std::wstring path = L";relative;.;" + current.wstring() + L";" + upper + L"\\;" + current.wstring() +
                              L"\\..\\current;" + (m_dir / "empty").wstring() + L";\"" + first.wstring() + L"\";" +
                              second.wstring();
    ::SetEnvironmentVariableW(L"PATH", path.c_str());
    EXPECT_EQ(LoadedFrom(afx::LoadLibraryFromProgramOrPath(L"PathProbe.dll")), first.wstring());
    // What the user is told was searched is what was searched: the program's
    // folder, then the folders of PATH that count, a repeated one once.
    ::SetEnvironmentVariableW(L"PATH", (path + L";" + kProgramFolder() + L";" + first.wstring() + L"\\").c_str());
    std::vector<std::wstring> searched;
    for (const CString& folder : afx::LibrarySearchFolders())
    {
        searched.push_back(folder.GetString());
    }
    EXPECT_EQ(searched, (std::vector<std::wstring>{kProgramFolder(), (m_dir / "empty").wstring(), first.wstring(),
                                                   second.wstring()}));

    // Without the later folders nothing is found: the current folder and the
    // relative ones never count.
    ::SetEnvironmentVariableW(L"PATH", (L";relative;.;" + current.wstring() + L";" + upper).c_str());
    EXPECT_EQ(LoadedFrom(afx::LoadLibraryFromProgramOrPath(L"PathProbe.dll")), L"");
}

TEST_F(LibrarySearchTest, AfterTheRestrictionNothingIsLoadedByNameFromTheCurrentFolder)
{
    fs::current_path(Plant("current", L"CurrentProbe.dll"));
    ::SetEnvironmentVariableW(L"PATH", L"");
    afx::RestrictLibrarySearch();
    const afx::LibraryModule library(::LoadLibraryW(L"CurrentProbe.dll"));
    EXPECT_EQ(library.get(), nullptr);
}

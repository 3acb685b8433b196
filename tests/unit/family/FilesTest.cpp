#include "family/Tollam.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <memory>

#include <shlobj.h>

namespace
{

using scene::Exists;
using scene::MakeFile;
using scene::MakeFolder;
using scene::Path;

// The family's data lie in a scene of the test's own: the family root is
// redirected through the override to a folder of a temporary tree.
class FamilyDataTest : public testing::Test
{
protected:
    // A family root in the scene, with files of every kind and folders at
    // several depths.
    std::wstring MakeFamilyRoot(const std::wstring& relative)
    {
        const std::wstring root = Path(m_dir, relative);
        std::filesystem::create_directories(root);
        MakeFile(root + L"\\ExSchedule.dat");
        MakeFile(root + L"\\readonly.dat", "r", FILE_ATTRIBUTE_READONLY);
        MakeFile(root + L"\\hidden.dat", "h", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        MakeFolder(root + L"\\Datas");
        MakeFolder(root + L"\\Datas\\Deeper");
        MakeFile(root + L"\\Datas\\Deeper\\locked.dat", "l", FILE_ATTRIBUTE_READONLY);
        MakeFolder(root + L"\\Empty");
        m_override.Set(L"", root);
        return root;
    }

    // Whatever the deletion left goes with the scene.
    void TearDown() override
    {
        if (!m_link.empty())
        {
            scene::RemoveFolderLink(m_link);
        }
        scene::ClearReadOnly(Path(m_dir));
    }

    std::wstring m_link;

    scene::FolderOverride m_override;
    TempDir m_dir;
    CTollam m_tollam;
};

TEST_F(FamilyDataTest, RootGoesWithTheMakerFolderWhenNothingElseIsLeft)
{
    const std::wstring root = MakeFamilyRoot(L"Brennock\\Tollam");
    m_tollam.DeleteTollamDatas();
    EXPECT_FALSE(Exists(root));
    EXPECT_FALSE(Exists(Path(m_dir, L"Brennock")));
    EXPECT_TRUE(Exists(Path(m_dir)));
}

TEST_F(FamilyDataTest, MakerFolderStaysWhileAnotherToolsFolderIsLeft)
{
    const std::wstring root = MakeFamilyRoot(L"Brennock\\Tollam");
    MakeFolder(Path(m_dir, L"Brennock\\Quarvel"));
    MakeFile(Path(m_dir, L"Brennock\\Quarvel\\keep.dat"));
    m_tollam.DeleteTollamDatas();
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(Path(m_dir, L"Brennock\\Quarvel\\keep.dat")));
}

// Only a parent named after the maker goes with the root.
TEST_F(FamilyDataTest, OtherParentStaysEvenWhenEmpty)
{
    const std::wstring root = MakeFamilyRoot(L"Plain\\Tollam");
    m_tollam.DeleteTollamDatas();
    EXPECT_FALSE(Exists(root));
    EXPECT_TRUE(Exists(Path(m_dir, L"Plain")));
}

// A folder link inside the tree goes (where the platform lets it) without
// what it points to, which lies outside the family's data.
TEST_F(FamilyDataTest, FolderLinkIsNotFollowed)
{
    const std::wstring root = MakeFamilyRoot(L"Brennock\\Tollam");
    const std::wstring outside = Path(m_dir, L"outside");
    MakeFolder(outside);
    MakeFile(outside + L"\\precious.dat");
    m_link = root + L"\\link";
    if (!scene::MakeFolderLink(m_link, outside))
    {
        GTEST_SKIP() << "no folder links here";
    }

    m_tollam.DeleteTollamDatas();
    EXPECT_TRUE(Exists(outside + L"\\precious.dat"));
    EXPECT_FALSE(Exists(root + L"\\ExSchedule.dat"));
    EXPECT_FALSE(Exists(root + L"\\Datas"));
}

// When the family root is the program's own folder (where the folders fall
// back to without an application-data folder), nothing is deleted.
TEST_F(FamilyDataTest, ProgramFolderIsNeverDeleted)
{
    const std::wstring program = scene::ProgramFolder();
    // Stop before any harm if the guard itself is broken.
    ASSERT_FALSE(tollam::IsDeletableFamilyRoot(program.c_str(), tollam::ProtectedFolders()));

    const std::wstring canary = program + L"\\family-canary-" + std::to_wstring(::GetCurrentProcessId()) + L".dat";
    MakeFile(canary);
    m_override.Set(L"", program);
    m_tollam.DeleteTollamDatas();
    EXPECT_TRUE(Exists(canary));
    ::DeleteFileW(canary.c_str());
}

// The user's pictures folder, redirected into the scene for the test, lies
// inside the family root: nothing is deleted.
TEST_F(FamilyDataTest, RootThatHoldsAShellFolderIsNeverDeleted)
{
    const wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const std::wstring root = MakeFamilyRoot(L"Brennock\\Tollam");
    const std::wstring pictures = root + L"\\Pictures";
    MakeFolder(pictures);
    const scene::Value saved = scene::GetValue(kShellFolders, L"My Pictures");
    scene::SetText(kShellFolders, L"My Pictures", pictures, REG_EXPAND_SZ);
    wchar_t szNow[MAX_PATH] = {};
    const bool bRedirected =
        ::SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, szNow) == S_OK &&
        ::CompareStringOrdinal(szNow, -1, pictures.c_str(), -1, TRUE) == CSTR_EQUAL;
    if (bRedirected)
    {
        // Stop before any harm if the guard itself is broken.
        EXPECT_FALSE(tollam::IsDeletableFamilyRoot(root.c_str(), tollam::ProtectedFolders()));
        m_tollam.DeleteTollamDatas();
    }
    if (saved.present)
    {
        scene::SetValue(kShellFolders, L"My Pictures", saved.type, saved.data.data(),
                        static_cast<DWORD>(saved.data.size()));
    }
    else
    {
        scene::DeleteValue(kShellFolders, L"My Pictures");
    }
    if (!bRedirected)
    {
        GTEST_SKIP() << "the shell does not take the redirection here";
    }
    EXPECT_TRUE(Exists(root + L"\\ExSchedule.dat"));
    EXPECT_TRUE(Exists(pictures));
}

TEST(FamilyRootTest, OnlyAFullPathAwayFromTheProgramAndRootsMayBeDeleted)
{
    TempDir dir;
    const std::wstring program = Path(dir, L"Program Files\\Yorvane");
    std::filesystem::create_directories(program);
    struct Case
    {
        std::wstring root;
        bool deletable;
    };
    const Case cases[] = {
        {Path(dir, L"Brennock\\Tollam"), true},
        {Path(dir, L"Program Files\\Yorvane2"), true},
        {Path(dir, L"Program Files\\Yorvane\\Datas"), true},
        {program, false},
        {program + L"\\", false},
        {program + L"\\.", false},
        {program + L"\\Datas\\..", false},
        {Path(dir, L"PROGRAM FILES\\yorvane"), false},
        {Path(dir, L"Program Files"), false},
        {Path(dir), false},
        {L"C:\\", false},
        {L"C:", false},
        {L"Z:\\", false},
        {L"c:/", false},
        {L"\\\\server\\share", false},
        {L"\\\\server\\share\\", false},
        {L"\\\\server", false},
        {L"\\\\?\\C:\\", false},
        {L"\\\\server\\share\\Tollam", true},
        {L"", false},
        {L"Tollam", false},
        {L"\\Tollam", false},
        {L"C:Tollam", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.root));
        EXPECT_EQ(tollam::IsDeletableFamilyRoot(c.root.c_str(), {program.c_str()}), c.deletable);
    }
    // Without a protected folder's path there is no telling what would go.
    EXPECT_FALSE(tollam::IsDeletableFamilyRoot(Path(dir, L"Brennock\\Tollam").c_str(), {program.c_str(), L""}));
    // Each protected folder protects itself and what holds it.
    const std::wstring other = Path(dir, L"Users\\Me\\AppData");
    EXPECT_FALSE(tollam::IsDeletableFamilyRoot(Path(dir, L"Users").c_str(), {program.c_str(), other.c_str()}));
    EXPECT_TRUE(tollam::IsDeletableFamilyRoot(Path(dir, L"Users\\Me\\AppData\\Brennock").c_str(),
                                              {program.c_str(), other.c_str()}));
}

// The shell's folders of the user, the system and the programs, and every
// folder that holds one, are never a family root to delete; a folder of the
// family inside one is.
TEST(FamilyRootTest, ShellFoldersAndWhatHoldsThemAreProtected)
{
    const std::vector<CString> protectedFolders = tollam::ProtectedFolders();
    const int folders[] = {
        CSIDL_PROFILE,          CSIDL_APPDATA,        CSIDL_LOCAL_APPDATA, CSIDL_PERSONAL,
        CSIDL_DESKTOPDIRECTORY, CSIDL_WINDOWS,        CSIDL_SYSTEM,        CSIDL_PROGRAM_FILES,
        CSIDL_PROGRAM_FILESX86, CSIDL_COMMON_APPDATA, CSIDL_STARTUP,       CSIDL_MYPICTURES,
    };
    for (int nFolder : folders)
    {
        wchar_t szPath[MAX_PATH] = {};
        ASSERT_EQ(::SHGetFolderPathW(nullptr, nFolder, nullptr, SHGFP_TYPE_CURRENT, szPath), S_OK) << nFolder;
        std::wstring path = szPath;
        SCOPED_TRACE(testing::PrintToString(path));
        std::wstring upper = path;
        ::CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
        for (const std::wstring& root :
             {path, path + L"\\", upper, path + L"\\Sub\\..", path.substr(0, path.rfind(L'\\'))})
        {
            SCOPED_TRACE(testing::PrintToString(root));
            EXPECT_FALSE(tollam::IsDeletableFamilyRoot(root.c_str(), protectedFolders));
        }
    }
    wchar_t szAppData[MAX_PATH] = {};
    ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, szAppData), S_OK);
    EXPECT_TRUE(
        tollam::IsDeletableFamilyRoot((std::wstring(szAppData) + L"\\Brennock\\Tollam").c_str(), protectedFolders));
}

TEST(FileExistTest, FilesAndFoldersExist)
{
    TempDir dir;
    MakeFile(Path(dir, L"file.dat"));
    CTollam tollam;
    EXPECT_TRUE(tollam.FileExist(Path(dir, L"file.dat").c_str()));
    EXPECT_TRUE(tollam.FileExist(Path(dir).c_str()));
    EXPECT_FALSE(tollam.FileExist(Path(dir, L"missing.dat").c_str()));
}

// Under Wine the recycle bin is the Unix desktop's trash, found through
// XDG_DATA_HOME: the test points it into a folder of its own (once per
// process, as the shell keeps it).
std::wstring TestTrashFolder()
{
    static const std::unique_ptr<TempDir> trash = []
    {
        auto dir = std::make_unique<TempDir>();
        const std::string unix = scene::UnixPath(Path(*dir));
        if (!unix.empty())
        {
            ::SetEnvironmentVariableW(L"XDG_DATA_HOME", std::wstring(unix.begin(), unix.end()).c_str());
        }
        return dir;
    }();
    return scene::UnixPath(Path(*trash)).empty() ? std::wstring() : Path(*trash, L"Trash\\files");
}

TEST(MoveRecycleBoxTest, PathsSeparatedByBarsGoToTheRecycleBinSilently)
{
    const std::wstring trash = TestTrashFolder();
    TempDir dir;
    const std::wstring first = Path(dir, L"first recycled.dat");
    const std::wstring second = Path(dir, L"二番目.dat");
    const std::wstring kept = Path(dir, L"kept.dat");
    MakeFile(first);
    MakeFile(second);
    MakeFile(kept);

    const std::wstring list = first + L"|" + second;
    std::vector<wchar_t> text(list.begin(), list.end());
    text.push_back(L'\0');
    CTollam tollam;
    EXPECT_EQ(tollam.MoveRecycleBox(text.data(), 0), 0);
    EXPECT_FALSE(Exists(first));
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(Exists(kept));
    // The caller's text is left as it was.
    EXPECT_EQ(std::wstring(text.data()), list);
    // Moved, not deleted.
    if (!trash.empty())
    {
        EXPECT_TRUE(Exists(trash + L"\\first recycled.dat"));
        EXPECT_TRUE(Exists(trash + L"\\二番目.dat"));
    }
}

} // namespace

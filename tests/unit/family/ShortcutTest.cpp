/*
 * Checks the shortcuts CTollam writes by loading the saved file through the shell's own link
 * object, not by the return value alone. SetUp gives a test a temporary folder with a target file
 * and a link path, which go to CreateShortcutFile; it is expected to return 1 for a written
 * shortcut and 0 otherwise. LoadShortcut turns the file into a Shortcut for comparison, while the
 * later tests look at whether a file appears and at the caller's COM apartment.
 */
#include "family/Tollam.h"

#include "Scene.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include <thread>

namespace
{

using scene::Exists;
using scene::Path;

// What a saved shortcut holds, read back through the shell's link object.
struct Shortcut
{
    bool loaded = false;
    std::wstring target, description, icon, arguments;
    // Starts at -1 so that the 0 expected later must have come from GetIconLocation.
    int iconIndex = -1;
};

Shortcut LoadShortcut(const std::wstring& path)
{
    Shortcut shortcut;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link))))
    {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        {
            if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)))
            {
                // Set only after Load succeeds, so a caller can tell a file that did not load from
                // a shortcut with empty settings.
                shortcut.loaded = true;
                wchar_t text[1024] = {};
                // SLGP_RAWPATH asks for the path as stored, with any environment variables left
                // unexpanded.
                link->GetPath(text, 1024, nullptr, SLGP_RAWPATH);
                shortcut.target = text;
                // The buffer is shared by all four reads. Emptying it keeps the previous text from
                // passing for this setting if a call writes nothing.
                text[0] = L'\0';
                link->GetDescription(text, 1024);
                shortcut.description = text;
                text[0] = L'\0';
                link->GetIconLocation(text, 1024, &shortcut.iconIndex);
                shortcut.icon = text;
                text[0] = L'\0';
                link->GetArguments(text, 1024);
                shortcut.arguments = text;
            }
            file->Release();
        }
        link->Release();
    }
    ::CoUninitialize();
    return shortcut;
}

class ShortcutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_target = Path(m_dir, L"Quarvel.exe");
        // The target has to exist, since the tests below expect a shortcut to a missing one to be
        // refused.
        scene::MakeFile(m_target);
        m_link = Path(m_dir, L"Quarvel.lnk");
    }

    TempDir m_dir;
    std::wstring m_target;
    std::wstring m_link;
    CTollam m_tollam;
};

TEST_F(ShortcutTest, HoldsTheSettingsGiven)
{
    struct Case
    {
        const wchar_t* icon;
        const wchar_t* arguments;
    };
    const std::wstring icon = Path(m_dir, L"Quarvel.ico");
    const Case cases[] = {{nullptr, nullptr}, {icon.c_str(), L"/s \"番組表\""}};
    // Both cases use the same link path, so the file is deleted first; otherwise the second could
    // read the first one's shortcut.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.arguments ? c.arguments : L"(null)")));
        ::DeleteFileW(m_link.c_str());
        EXPECT_EQ(
            m_tollam.CreateShortcutFile(m_link.c_str(), m_target.c_str(), L"Quarvel 番組表", c.icon, 7, c.arguments),
            1);
        const Shortcut shortcut = LoadShortcut(m_link);
        ASSERT_TRUE(shortcut.loaded);
        EXPECT_EQ(shortcut.target, m_target);
        EXPECT_EQ(shortcut.description, L"Quarvel 番組表");
        EXPECT_EQ(shortcut.icon, c.icon ? c.icon : L"");
        // Without an icon no index was asked for, so none is checked.
        if (c.icon)
        {
            EXPECT_EQ(shortcut.iconIndex, 0);
        }
        EXPECT_EQ(shortcut.arguments, c.arguments ? c.arguments : L"");
    }
}

// The shell takes a target it cannot resolve only in part; such a shortcut is
// not written. Nor is one whose file cannot be saved.
TEST_F(ShortcutTest, WritesNothingUnlessEverySettingIsTakenAndSaved)
{
    const std::wstring missingTarget = Path(m_dir, L"missing\\Quarvel.exe");
    EXPECT_EQ(m_tollam.CreateShortcutFile(m_link.c_str(), missingTarget.c_str(), L"d", nullptr, 0, nullptr), 0);
    EXPECT_FALSE(Exists(m_link));

    // Here the target is good and only the link's folder is missing, so the failure comes from
    // saving.
    const std::wstring unsaved = Path(m_dir, L"no such folder\\Quarvel.lnk");
    EXPECT_EQ(m_tollam.CreateShortcutFile(unsaved.c_str(), m_target.c_str(), L"d", nullptr, 0, nullptr), 0);
    EXPECT_FALSE(Exists(unsaved));
}

// On a thread of the multithreaded apartment the call cannot make its own
// apartment, and must not end the caller's.
TEST_F(ShortcutTest, LeavesTheCallersApartmentAsItWas)
{
    // Neither starting value is an expected one, so the checks fail if the worker does not set
    // them.
    int result = -1;
    HRESULT again = E_FAIL;
    // A thread of its own has no apartment yet, so it can enter the multithreaded one whatever the
    // test's main thread has done.
    std::thread worker(
        [&]
        {
            ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            result = m_tollam.CreateShortcutFile(m_link.c_str(), m_target.c_str(), L"d", nullptr, 0, nullptr);
            // S_FALSE: the thread is still in its apartment.
            again = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            // S_FALSE is a success and adds to the thread's count, so it needs its own
            // CoUninitialize; the one after it balances the first call.
            if (SUCCEEDED(again))
            {
                ::CoUninitialize();
            }
            ::CoUninitialize();
        });
    // The results are read only after the join, when the worker can no longer write them.
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(again, S_FALSE);
}

} // namespace

#include "Scene.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace
{

const wchar_t* const kWrittenKeys[] = {
    L"Software\\Classes\\tvpifile",
    L"Software\\Classes\\.tvpi",
    L"Software\\Classes\\.tvpid",
    L"Software\\Classes\\tvpidfile",
    L"Software\\Classes\\Viewer.tvpid",
    L"Software\\Classes\\MIME\\Database\\Content Type\\application/x-tv-program-digital-info",
    L"Software\\Brennock\\Yorvane",
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.tvpid",
};

const wchar_t kTvpiCommand[] = L"Software\\Classes\\tvpifile\\shell\\open\\command";
const wchar_t kTvpidCommand[] = L"Software\\Classes\\tvpidfile\\shell\\open\\command";
const wchar_t kViewer[] = L"\"C:\\Viewer\\viewer.exe\" \"%1\"";

const wchar_t kEveryPlace[] = L"このユーザーと、このコンピューターのすべてのユーザー";

// The test prefix's classes, the machine's and this user's, hold none of the
// iEPG keys before and after each test. Yorvane is started from a folder of
// its own outside the temporary folder, as a user installs it: the scene's
// own copy lies in the temporary folder, where Yorvane registers nothing.
class RegistrationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RemoveKeys();
        wchar_t local[MAX_PATH] = {};
        ASSERT_NE(::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
        m_installed = std::wstring(local) + L"\\Yorvane Tests " + std::to_wstring(::GetCurrentProcessId()) + L"\\";
        ::CreateDirectoryW(m_installed.c_str(), nullptr);
        // The program with the stand-in's libraries beside it.
        const std::wstring app = scene.Folder() + L"app\\";
        WIN32_FIND_DATAW found = {};
        HANDLE hFind = ::FindFirstFileW((app + L"*").c_str(), &found);
        ASSERT_NE(hFind, INVALID_HANDLE_VALUE);
        do
        {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            {
                ASSERT_TRUE(
                    ::CopyFileW((app + found.cFileName).c_str(), (m_installed + found.cFileName).c_str(), FALSE));
            }
        } while (::FindNextFileW(hFind, &found));
        ::FindClose(hFind);
    }
    void TearDown() override
    {
        RemoveKeys();
        SHFILEOPSTRUCTW op = {};
        const std::wstring from = m_installed + L'\0';
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NO_UI;
        ::SHFileOperationW(&op);
    }

    // Yorvane's own keys and its entry under RegisteredApplications are the
    // system's native view's (this 32-bit test reads the 64-bit one there).
    static void RemoveKeys()
    {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        {
            HKEY hSoftware = nullptr;
            if (::RegOpenKeyExW(root, L"Software", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &hSoftware) != ERROR_SUCCESS)
            {
                continue;
            }
            for (const wchar_t* key : kWrittenKeys)
            {
                ::RegDeleteTreeW(hSoftware, key + std::wcslen(L"Software\\"));
            }
            ::RegDeleteKeyValueW(hSoftware, L"RegisteredApplications", L"Yorvane");
            ::RegCloseKey(hSoftware);
        }
    }

    // A value's text; "<missing>" when there is none, "" for one without text.
    static std::wstring Text(HKEY root, const std::wstring& key, const wchar_t* name)
    {
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &hKey) != ERROR_SUCCESS)
        {
            return L"<missing>";
        }
        wchar_t buffer[1024] = {};
        DWORD cb = sizeof buffer - sizeof(wchar_t);
        const LONG lResult = ::RegQueryValueExW(hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &cb);
        ::RegCloseKey(hKey);
        return lResult == ERROR_SUCCESS ? buffer : L"<missing>";
    }

    static void SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& text)
    {
        ASSERT_EQ(::RegSetKeyValueW(root, key.c_str(), name, REG_SZ, text.c_str(),
                                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }

    // A volatile key: no lasting key can be created beneath it, as when the
    // user lacks the rights to write there.
    static void Refuse(HKEY root, const std::wstring& key)
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                                    nullptr),
                  ERROR_SUCCESS);
        ::RegCloseKey(hKey);
    }

    // Starts the installed copy (or the scene's own) to its main dialog.
    HWND StartToMainDialog(ui::Process& yorvane, bool installed = true)
    {
        if (!scene.Start(yorvane, L"", installed ? Program() : scene.ProgramPath()))
        {
            return nullptr;
        }
        return WaitForMainDialog();
    }

    // Presses a button of the dialog and answers the message box that
    // follows with the button given: the message's text.
    static std::wstring PressAndAnswer(HWND dialog, int button, int answer = IDOK)
    {
        if (dialog == nullptr || !ui::PressButton(dialog, button))
        {
            return L"<no main dialog>";
        }
        HWND box = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, ui::IsMessageBox);
        if (box == nullptr)
        {
            return L"<the user was not told>";
        }
        std::wstring text = ui::MessageBoxText(box);
        EXPECT_TRUE(ui::PressButton(box, answer));
        EXPECT_TRUE(ui::WaitForWindowGone(box, kWindowTimeoutMs));
        return text;
    }

    // The dialog's three state lines, one after the other.
    static std::wstring State(HWND dialog)
    {
        return ui::ControlText(dialog, IDC_OPENERS) + L"\n" + ui::ControlText(dialog, IDC_PLACES) + L"\n" +
               ui::ControlText(dialog, IDC_OK_TEXT);
    }

    std::wstring Program() const { return m_installed + L"Yorvane.exe"; }
    std::wstring Command() const { return L"\"" + Program() + L"\" \"%1\""; }

    Scene scene{Scene::StandIn::Present};
    std::wstring m_installed;
};

bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

} // namespace

TEST_F(RegistrationTest, OkRegistersForThisUserAndTheMachineAndTellsWhatIsInForce)
{
    ui::Process yorvane;
    HWND dialog = StartToMainDialog(yorvane);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(State(dialog),
              L"iEPGファイルを今開くプログラム（このユーザー）：\r\n"
              L"　.tvpi（アナログ）：なし（開くたびにWindowsが尋ねます）\r\n"
              L"　.tvpid（デジタル）：なし（開くたびにWindowsが尋ねます）\n"
              L"Yorvaneの登録：なし\n"
              L"［OK］を押すと、YorvaneをiEPGファイルを開くプログラムとして、このユーザーに（書き込めれば"
              L"このコンピューターのすべてのユーザーにも）登録して終了します。管理者権限は要りません。");

    EXPECT_EQ(PressAndAnswer(dialog, IDOK),
              L"iEPGの起動プログラムとして、このユーザーと、このコンピューターのすべてのユーザーに登録しました。"
              L"iEPGファイル（.tvpi、.tvpid）はYorvaneで開きます。");
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));

    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    {
        SCOPED_TRACE(root == HKEY_CURRENT_USER ? "this user" : "the machine");
        EXPECT_EQ(Text(root, kTvpiCommand, nullptr), Command());
        EXPECT_EQ(Text(root, kTvpidCommand, nullptr), Command());
        EXPECT_EQ(Text(root, L"Software\\Classes\\.tvpid", nullptr), L"tvpidfile");
        EXPECT_EQ(Text(root, L"Software\\RegisteredApplications", L"Yorvane"),
                  L"Software\\Brennock\\Yorvane\\Capabilities");
    }

    // The next start tells the state it finds.
    ui::Process again;
    dialog = StartToMainDialog(again);
    ASSERT_NE(dialog, nullptr);
    const std::wstring state = State(dialog);
    EXPECT_TRUE(Has(state, L"　.tvpi（アナログ）：Yorvane\r\n　.tvpid（デジタル）：Yorvane\n")) << state;
    EXPECT_TRUE(Has(state, std::wstring(L"Yorvaneの登録：") + kEveryPlace + L"\n")) << state;
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(again.WaitForExit(kExitTimeoutMs));
}

// Windows keeps the user's own choice of program: Yorvane registers, says
// which kind still opens with the other program, and offers the settings.
TEST_F(RegistrationTest, TheUsersChoiceOfAnotherProgramIsToldAndTheSettingsOffered)
{
    SetText(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.tvpid\\UserChoice",
            L"ProgId", L"Viewer.tvpid");
    SetText(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Viewer.tvpid\\shell\\open\\command", nullptr, kViewer);

    ui::Process yorvane;
    HWND dialog = StartToMainDialog(yorvane);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Has(State(dialog), L"　.tvpid（デジタル）：ほかのプログラム（viewer.exe）\n")) << State(dialog);

    const std::wstring told = PressAndAnswer(dialog, IDOK, IDNO);
    EXPECT_EQ(told,
              L"iEPGの起動プログラムとして、このユーザーと、このコンピューターのすべてのユーザーに登録しました。"
              L"ただし、Windowsは次のファイルを今、Yorvaneでは開きません。\r\n"
              L"\r\n　.tvpid（デジタル）：ほかのプログラム（viewer.exe）\r\n\r\n"
              L"Windowsの設定の［既定のアプリ］でYorvaneを選ぶと、Yorvaneで開くようになります。設定を開きますか？");
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kTvpidCommand, nullptr), Command());
    EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid\\OpenWithProgids", L"tvpidfile"), L"");
}

// A copy run from inside the zip (the scene's own lies in the temporary
// folder, as Explorer's does) registers nothing and says what to do.
TEST_F(RegistrationTest, ACopyInTheTemporaryFolderDoesNotRegister)
{
    ui::Process yorvane;
    HWND dialog = StartToMainDialog(yorvane, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Has(ui::ControlText(dialog, IDC_OK_TEXT), L"zipファイルの中から起動されているため"));

    EXPECT_EQ(
        PressAndAnswer(dialog, IDOK),
        L"Yorvane.exeがzipファイルの中から起動されているため、登録しませんでした。"
        L"zipファイルを展開し、Yorvane.exeを置いておくフォルダーに移してから起動し、もう一度［OK］を押してください。");
    EXPECT_FALSE(yorvane.WaitForExit(500)) << "the dialog closed as if the registration had worked";
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    {
        EXPECT_EQ(Text(root, kTvpidCommand, nullptr), L"<missing>");
        EXPECT_EQ(Text(root, L"Software\\RegisteredApplications", L"Yorvane"), L"<missing>");
    }
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

TEST_F(RegistrationTest, CancelWritesNothing)
{
    ui::Process yorvane;
    HWND dialog = StartToMainDialog(yorvane);
    ASSERT_NE(dialog, nullptr);

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr), L"<missing>");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.tvpid", nullptr), L"<missing>");
}

TEST_F(RegistrationTest, WithoutRightsForTheMachineTheProgramRegistersForThisUserAndSaysSo)
{
    Refuse(HKEY_LOCAL_MACHINE, L"Software\\Classes\\tvpifile\\shell\\open");

    ui::Process yorvane;
    HWND dialog = StartToMainDialog(yorvane);
    EXPECT_EQ(PressAndAnswer(dialog, IDOK), L"iEPGの起動プログラムとして、このユーザーに登録しました。"
                                            L"iEPGファイル（.tvpi、.tvpid）はYorvaneで開きます。");
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "the registration worked: the dialog closes";

    EXPECT_EQ(Text(HKEY_CURRENT_USER, kTvpiCommand, nullptr), Command());
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kTvpidCommand, nullptr), Command());
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"Yorvane"), L"<missing>");
}

TEST_F(RegistrationTest, AFailedRegistrationIsToldAndTheDialogStays)
{
    // Neither the machine's keys nor this user's can be written.
    Refuse(HKEY_LOCAL_MACHINE, L"Software\\Classes\\tvpifile\\shell\\open");
    Refuse(HKEY_CURRENT_USER, L"Software\\Classes\\tvpifile\\shell\\open");

    ui::Process yorvane;
    HWND dialog = StartToMainDialog(yorvane);
    EXPECT_EQ(PressAndAnswer(dialog, IDOK),
              L"iEPGの起動プログラムとして登録できませんでした。"
              L"このユーザーのレジストリ（HKEY_CURRENT_USER\\Software\\Classes）に書き込めません。");

    EXPECT_FALSE(yorvane.WaitForExit(500)) << "the dialog closed as if the registration had worked";
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

// The way back, from the dialog's button and from the command line: what
// Yorvane wrote goes, and the type it replaced of another program's comes
// back.
TEST_F(RegistrationTest, UnregisteringPutsBackWhatWasThere)
{
    for (const bool fromCommandLine : {false, true})
    {
        SCOPED_TRACE(fromCommandLine ? "Yorvane.exe /unregister" : "the dialog's button");
        SetText(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr, L"Viewer.tvpid");
        SetText(HKEY_CURRENT_USER, L"Software\\Classes\\Viewer.tvpid\\shell\\open\\command", nullptr, kViewer);
        {
            ui::Process yorvane;
            ASSERT_TRUE(Has(PressAndAnswer(StartToMainDialog(yorvane), IDOK), L"登録しました。"));
            ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
            ASSERT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr), L"tvpidfile");
        }

        ui::Process yorvane;
        if (fromCommandLine)
        {
            ASSERT_TRUE(scene.Start(yorvane, L"/unregister", Program()));
            HWND box = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, ui::IsMessageBox);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(ui::MessageBoxText(box), L"iEPGの起動プログラムとしての登録を解除しました。");
            EXPECT_TRUE(ui::PressButton(box, IDOK));
            EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
        }
        else
        {
            HWND dialog = StartToMainDialog(yorvane);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(PressAndAnswer(dialog, IDC_UNREGISTER), L"iEPGの起動プログラムとしての登録を解除しました。");
            EXPECT_EQ(ui::ControlText(dialog, IDC_PLACES), L"Yorvaneの登録：なし") << "the state was not told again";
            EXPECT_TRUE(
                Has(ui::ControlText(dialog, IDC_OPENERS), L"　.tvpid（デジタル）：ほかのプログラム（viewer.exe）"));
            EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
            EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
        }

        EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr), L"Viewer.tvpid");
        EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Classes\\Viewer.tvpid\\shell\\open\\command", nullptr), kViewer);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        {
            EXPECT_EQ(Text(root, kTvpiCommand, nullptr), L"<missing>");
            EXPECT_EQ(Text(root, kTvpidCommand, nullptr), L"<missing>");
            EXPECT_EQ(Text(root, L"Software\\RegisteredApplications", L"Yorvane"), L"<missing>");
        }
        RemoveKeys();
    }
}

// This user's keys of an older copy saved under another name would win over a
// registration for every user alone: the dialog names that copy, and after OK
// this copy is the one in force for this user.
TEST_F(RegistrationTest, AnOlderCopysKeysForThisUserAreToldAndTakenOver)
{
    const std::wstring older = L"C:\\Users\\me\\Downloads\\Yorvane (1).exe";
    SetText(HKEY_CURRENT_USER, kTvpiCommand, nullptr, L"\"" + older + L"\" \"%1\"");
    SetText(HKEY_CURRENT_USER, kTvpidCommand, nullptr, L"\"" + older + L"\" \"%1\"");
    SetText(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr, L"tvpidfile");

    ui::Process yorvane;
    HWND dialog = StartToMainDialog(yorvane);
    ASSERT_NE(dialog, nullptr);
    const std::wstring before = ui::ControlText(dialog, IDC_OPENERS);
    EXPECT_TRUE(Has(before, L"　.tvpid（デジタル）：別の場所のYorvane（" + older + L"）")) << before;

    EXPECT_TRUE(Has(PressAndAnswer(dialog, IDOK), L"iEPGファイル（.tvpi、.tvpid）はYorvaneで開きます。"));
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kTvpiCommand, nullptr), Command());
    EXPECT_EQ(Text(HKEY_CURRENT_USER, kTvpidCommand, nullptr), Command());
}

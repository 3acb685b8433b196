#include "Scene.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

const wchar_t* const kWrittenKeys[] = {
    L"tvpifile",
    L".tvpid",
    L"tvpidfile",
    L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info",
};

// The machine's classes (under HKEY_LOCAL_MACHINE) and this user's (under
// HKEY_CURRENT_USER), which HKEY_CLASSES_ROOT shows merged on Windows.
const wchar_t kClasses[] = L"Software\\Classes\\";

const wchar_t kMachineWide[] = L"iEPGの起動プログラムとして、このコンピューターのすべてのユーザーに登録しました。";

// The test prefix's classes, the machine's and this user's, hold none of the
// iEPG keys before and after each test.
class RegistrationTest : public testing::Test
{
protected:
    void SetUp() override { RemoveKeys(); }
    void TearDown() override { RemoveKeys(); }

    static void RemoveKeys()
    {
        for (const wchar_t* key : kWrittenKeys)
        {
            ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kClasses + std::wstring(key)).c_str());
            ::RegDeleteTreeW(HKEY_CURRENT_USER, (kClasses + std::wstring(key)).c_str());
        }
    }

    static bool Exists(HKEY root, const std::wstring& key)
    {
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        {
            return false;
        }
        ::RegCloseKey(hKey);
        return true;
    }

    static std::wstring Text(HKEY root, const std::wstring& key, const wchar_t* name)
    {
        wchar_t buffer[1024] = {};
        DWORD cb = sizeof buffer;
        if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &cb) != ERROR_SUCCESS)
        {
            return L"<missing>";
        }
        return buffer;
    }
    // A value of the machine's classes.
    static std::wstring Text(const wchar_t* key, const wchar_t* name)
    {
        return Text(HKEY_LOCAL_MACHINE, kClasses + std::wstring(key), name);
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

    // Starts the program to its main dialog and presses OK there: the text of
    // the message box that follows, once OK has closed it too.
    static std::wstring RegisterWithOk(Scene& scene, ui::Process& yorvane, HWND* pDialog = nullptr)
    {
        HWND dialog = scene.StartToMainDialog(yorvane);
        if (pDialog != nullptr)
        {
            *pDialog = dialog;
        }
        if (dialog == nullptr || !ui::PressButton(dialog, IDOK))
        {
            return L"<no main dialog>";
        }
        HWND box = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, ui::IsMessageBox);
        if (box == nullptr)
        {
            return L"<the user was not told>";
        }
        std::wstring text = ui::MessageBoxText(box);
        EXPECT_TRUE(ui::PressButton(box, IDOK));
        EXPECT_TRUE(ui::WaitForWindowGone(box, kWindowTimeoutMs));
        return text;
    }

    // The open command the program registers for itself.
    static std::wstring Command(const Scene& scene) { return L"\"" + scene.ProgramPath() + L"\" \"%1\""; }
};

} // namespace

TEST_F(RegistrationTest, OkRegistersTheProgramAsTheOpenCommandOfBothKinds)
{
    Scene scene(Scene::StandIn::Present);
    ui::Process yorvane;
    EXPECT_EQ(RegisterWithOk(scene, yorvane), kMachineWide);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));

    const std::wstring command = Command(scene);
    EXPECT_EQ(Text(L"tvpifile\\shell\\open\\command", nullptr), command);
    EXPECT_EQ(Text(L"tvpidfile\\shell\\open\\command", nullptr), command);
    EXPECT_EQ(Text(L".tvpid", nullptr), L"tvpidfile");
}

// After a registration for this user alone, a machine-wide one (run as
// administrator) removes this user's keys of Yorvane, which would take
// precedence over the machine's, and says where the registration is now.
TEST_F(RegistrationTest, AMachineWideRegistrationTakesOverFromOneForThisUser)
{
    const std::wstring user = kClasses;
    const std::wstring earlier = L"\"C:\\Users\\me\\Downloads\\Yorvane.exe\" \"%1\"";
    for (const wchar_t* key : {L"tvpifile\\shell\\open\\command", L"tvpidfile\\shell\\open\\command"})
    {
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, (user + key).c_str(), nullptr, REG_SZ, earlier.c_str(),
                                    static_cast<DWORD>((earlier.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    const wchar_t type[] = L"tvpidfile";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, (user + L".tvpid").c_str(), nullptr, REG_SZ, type, sizeof type),
              ERROR_SUCCESS);

    Scene scene(Scene::StandIn::Present);
    ui::Process yorvane;
    EXPECT_EQ(RegisterWithOk(scene, yorvane), kMachineWide);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));

    const std::wstring command = Command(scene);
    EXPECT_EQ(Text(L"tvpifile\\shell\\open\\command", nullptr), command);
    EXPECT_EQ(Text(L"tvpidfile\\shell\\open\\command", nullptr), command);
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, user + L"tvpifile"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, user + L"tvpidfile"));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, user + L".tvpid"));
}

TEST_F(RegistrationTest, CancelWritesNothing)
{
    Scene scene(Scene::StandIn::Present);
    ui::Process yorvane;
    HWND dialog = scene.StartToMainDialog(yorvane);
    ASSERT_NE(dialog, nullptr);

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(Text(L".tvpid", nullptr), L"<missing>");
}

TEST_F(RegistrationTest, WithoutRightsForTheMachineTheProgramRegistersForThisUserAndSaysSo)
{
    Refuse(HKEY_LOCAL_MACHINE, kClasses + std::wstring(L"tvpifile\\shell\\open"));

    Scene scene(Scene::StandIn::Present);
    ui::Process yorvane;
    EXPECT_EQ(RegisterWithOk(scene, yorvane), L"iEPGの起動プログラムとして、このユーザーだけに登録しました。");
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "the registration worked: the dialog closes";

    const std::wstring command = Command(scene);
    const std::wstring user = kClasses;
    EXPECT_EQ(Text(HKEY_CURRENT_USER, user + L"tvpifile\\shell\\open\\command", nullptr), command);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, user + L"tvpidfile\\shell\\open\\command", nullptr), command);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, user + L".tvpid", nullptr), L"tvpidfile");
}

TEST_F(RegistrationTest, AFailedRegistrationIsToldAndTheDialogStays)
{
    // Neither the machine's keys nor this user's can be written.
    Refuse(HKEY_LOCAL_MACHINE, kClasses + std::wstring(L"tvpifile\\shell\\open"));
    Refuse(HKEY_CURRENT_USER, kClasses + std::wstring(L"tvpifile\\shell\\open"));

    Scene scene(Scene::StandIn::Present);
    ui::Process yorvane;
    HWND dialog = nullptr;
    EXPECT_EQ(RegisterWithOk(scene, yorvane, &dialog),
              L"iEPGの起動プログラムとして登録できませんでした。管理者権限で実行してください。");

    EXPECT_FALSE(yorvane.WaitForExit(500)) << "the dialog closed as if the registration had worked";
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

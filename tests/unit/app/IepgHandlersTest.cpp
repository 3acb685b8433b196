#include "app/IepgHandlers.h"

#include "afx/Handles.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace
{

// Points one of this process's predefined keys (HKEY_CLASSES_ROOT unless told)
// at a key of the test's own, so that the registration writes into a scene the
// test can read and remove.
class ClassesRootScene
{
public:
    explicit ClassesRootScene(HKEY hPredefined = HKEY_CLASSES_ROOT, const wchar_t* root = kRoot)
        : m_hPredefined(hPredefined), m_root(root)
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_root);
        ::RegCreateKeyExW(HKEY_CURRENT_USER, m_root, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hRoot, nullptr);
        ::RegOverridePredefKey(m_hPredefined, m_hRoot);
    }
    ~ClassesRootScene()
    {
        ::RegOverridePredefKey(m_hPredefined, nullptr);
        ::RegCloseKey(m_hRoot);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_root);
    }
    ClassesRootScene(const ClassesRootScene&) = delete;
    ClassesRootScene& operator=(const ClassesRootScene&) = delete;

    // A volatile key: no lasting key can be created beneath it, which is how
    // the registration meets a key it cannot create.
    void MakeVolatile(const wchar_t* subKey) const
    {
        HKEY hKey = nullptr;
        ::RegCreateKeyExW(m_hRoot, subKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
        ::RegCloseKey(hKey);
    }

    bool Exists(const wchar_t* subKey) const
    {
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(m_hRoot, subKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        {
            return false;
        }
        ::RegCloseKey(hKey);
        return true;
    }

    // The value's type and bytes; type REG_NONE when it is missing.
    std::pair<DWORD, std::vector<BYTE>> Value(const wchar_t* subKey, const wchar_t* name) const
    {
        DWORD type = REG_NONE;
        DWORD cb = 0;
        if (::RegGetValueW(m_hRoot, subKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &cb) != ERROR_SUCCESS)
        {
            return {REG_NONE, {}};
        }
        std::vector<BYTE> data(cb);
        ::RegGetValueW(m_hRoot, subKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &cb);
        data.resize(cb);
        return {type, data};
    }

    static constexpr const wchar_t* kRoot = L"Software\\Yorvane Tests\\Classes";

private:
    HKEY m_hPredefined;
    const wchar_t* m_root;
    HKEY m_hRoot = nullptr;
};

// A REG_SZ as the registration writes it: UTF-16 with its terminating null.
std::pair<DWORD, std::vector<BYTE>> Text(const std::wstring& text)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    return {REG_SZ, std::vector<BYTE>(p, p + (text.size() + 1) * sizeof(wchar_t))};
}

const wchar_t kCommand[] = L"\"C:\\Program Files\\Yorvane\\Yorvane.exe\" \"%1\"";

// The machine's classes and this user's, each a key of the test's own; the
// registration writes "Software\Classes" beneath either.
const wchar_t kMachineRoot[] = L"Software\\Yorvane Tests\\Machine";
const wchar_t kUserRoot[] = L"Software\\Yorvane Tests\\User";

// The command this test program registers.
std::wstring ThisProgramsCommand()
{
    wchar_t path[520] = {};
    ::GetModuleFileNameW(nullptr, path, 520);
    return L"\"" + std::wstring(path) + L"\" \"%1\"";
}

void SetText(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text)
{
    ASSERT_EQ(::RegSetKeyValueW(root, key, name, REG_SZ, text.c_str(),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

} // namespace

TEST(IepgHandlersTest, WritesEveryKeyAndValueOfBothKinds)
{
    ClassesRootScene scene;
    // Run twice: a repeated registration writes the same values again.
    for (int run = 0; run < 2; ++run)
    {
        EXPECT_TRUE(RegisterTvpiCommand(HKEY_CLASSES_ROOT, kCommand));
        EXPECT_TRUE(RegisterTvpidType(HKEY_CLASSES_ROOT, kCommand));
    }

    struct Row
    {
        const wchar_t* key;
        const wchar_t* name;
        std::pair<DWORD, std::vector<BYTE>> want;
    } rows[] = {
        {L"tvpifile\\shell\\open\\command", nullptr, Text(kCommand)},
        {L".tvpid", nullptr, Text(L"tvpidfile")},
        {L".tvpid", L"Content Type", Text(L"application/x-tv-program-digital-info")},
        {L"tvpidfile", nullptr, Text(L"TV番組情報")},
        {L"tvpidfile", L"EditFlags", {REG_BINARY, {0x00, 0x00, 0x01, 0x00}}},
        {L"tvpidfile\\shell\\open\\command", nullptr, Text(kCommand)},
        {L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info", L"Extension", Text(L".tvpid")},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << std::string(row.key, row.key + wcslen(row.key)));
        EXPECT_EQ(scene.Value(row.key, row.name), row.want);
    }
    // The analog kind gets its command only.
    EXPECT_FALSE(scene.Exists(L".tvpi"));
}

TEST(IepgHandlersTest, LeavesValuesItDoesNotNameAlone)
{
    ClassesRootScene scene;
    HKEY hKey = nullptr;
    ::RegCreateKeyExW(HKEY_CLASSES_ROOT, L".tvpid\\OpenWithProgids", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                      nullptr);
    const wchar_t other[] = L"other";
    ::RegSetValueExW(hKey, L"tvpidfile", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    ::RegCloseKey(hKey);

    EXPECT_TRUE(RegisterTvpidType(HKEY_CLASSES_ROOT, kCommand));
    EXPECT_EQ(scene.Value(L".tvpid\\OpenWithProgids", L"tvpidfile"), Text(L"other"));
}

TEST(IepgHandlersTest, StopsAtAKeyItCannotCreate)
{
    {
        ClassesRootScene scene;
        scene.MakeVolatile(L"tvpifile\\shell\\open");
        // The analog command fails; the digital kind is written all the same,
        // and the whole registration reports the failure.
        EXPECT_FALSE(RegisterIepgHandlersUnder(HKEY_CLASSES_ROOT, kCommand));
        EXPECT_FALSE(scene.Exists(L"tvpifile\\shell\\open\\command"));
        EXPECT_EQ(scene.Value(L".tvpid", nullptr), Text(L"tvpidfile"));
        EXPECT_EQ(scene.Value(L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info", L"Extension"),
                  Text(L".tvpid"));
    }
    {
        ClassesRootScene scene;
        scene.MakeVolatile(L"tvpidfile\\shell\\open");
        EXPECT_FALSE(RegisterTvpidType(HKEY_CLASSES_ROOT, kCommand));
        // What came before the failing key stays; nothing after it is written.
        EXPECT_EQ(scene.Value(L"tvpidfile", L"EditFlags").first, static_cast<DWORD>(REG_BINARY));
        EXPECT_FALSE(scene.Exists(L"tvpidfile\\shell\\open\\command"));
        EXPECT_FALSE(scene.Exists(L"MIME"));
    }
}

// Machine-wide means the machine's own classes key: HKEY_CLASSES_ROOT would
// write this user's copy of any key this user has.
TEST(IepgHandlersTest, CommandQuotesThisProgramsPathInTheMachinesClasses)
{
    ClassesRootScene machine(HKEY_LOCAL_MACHINE, kMachineRoot);
    ClassesRootScene user(HKEY_CURRENT_USER, kUserRoot);
    EXPECT_EQ(RegisterIepgHandlers(), IepgRegistration::MachineWide);

    const auto want = Text(ThisProgramsCommand());
    EXPECT_EQ(machine.Value(L"Software\\Classes\\tvpifile\\shell\\open\\command", nullptr), want);
    EXPECT_EQ(machine.Value(L"Software\\Classes\\tvpidfile\\shell\\open\\command", nullptr), want);
    EXPECT_FALSE(user.Exists(L"Software\\Classes\\tvpidfile"));
}

// This user's own keys take precedence over the machine's. Once the machine's
// are written, this user's keys of an earlier registration of Yorvane (from
// any folder) go, so that the machine-wide one is in force; values and keys of
// other programs stay.
TEST(IepgHandlersTest, AMachineWideRegistrationRemovesThisUsersOwnKeysOfYorvane)
{
    ClassesRootScene machine(HKEY_LOCAL_MACHINE, kMachineRoot);
    ClassesRootScene user(HKEY_CURRENT_USER, kUserRoot);
    {
        // An earlier registration for this user only, of a copy elsewhere.
        afx::RegKey classes;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    classes.put(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_TRUE(RegisterIepgHandlersUnder(classes.get(), L"\"C:\\Users\\me\\Downloads\\YORVANE.EXE\" \"%1\""));
    }
    // Another program's verb of the digital type, and its own MIME value.
    SetText(HKEY_CURRENT_USER, L"Software\\Classes\\tvpidfile\\shell\\print\\command", nullptr,
            L"\"C:\\Viewer\\viewer.exe\" /p \"%1\"");
    SetText(HKEY_CURRENT_USER,
            L"Software\\Classes\\MIME\\Database\\Content Type\\application/x-tv-program-digital-info", L"CLSID",
            L"{00000000-0000-0000-0000-000000000000}");

    EXPECT_EQ(RegisterIepgHandlers(), IepgRegistration::MachineWide);
    EXPECT_EQ(machine.Value(L"Software\\Classes\\tvpidfile\\shell\\open\\command", nullptr),
              Text(ThisProgramsCommand()));

    EXPECT_FALSE(user.Exists(L"Software\\Classes\\tvpifile")) << "the keys made on the way go too";
    EXPECT_FALSE(user.Exists(L"Software\\Classes\\.tvpid"));
    EXPECT_FALSE(user.Exists(L"Software\\Classes\\tvpidfile\\shell\\open"));
    EXPECT_EQ(user.Value(L"Software\\Classes\\tvpidfile", nullptr).first, static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(user.Value(L"Software\\Classes\\tvpidfile", L"EditFlags").first, static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(user.Value(L"Software\\Classes\\tvpidfile\\shell\\print\\command", nullptr),
              Text(L"\"C:\\Viewer\\viewer.exe\" /p \"%1\""));
    const wchar_t mime[] = L"Software\\Classes\\MIME\\Database\\Content Type\\application/x-tv-program-digital-info";
    EXPECT_EQ(user.Value(mime, L"Extension").first, static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(user.Value(mime, L"CLSID"), Text(L"{00000000-0000-0000-0000-000000000000}"));
}

// This user's open command of another program is this user's choice, not a
// registration of Yorvane: it stays.
TEST(IepgHandlersTest, AMachineWideRegistrationLeavesThisUsersOtherProgramAlone)
{
    ClassesRootScene machine(HKEY_LOCAL_MACHINE, kMachineRoot);
    ClassesRootScene user(HKEY_CURRENT_USER, kUserRoot);
    const std::wstring viewer = L"\"C:\\Program Files\\Viewer\\viewer.exe\" \"%1\"";
    SetText(HKEY_CURRENT_USER, L"Software\\Classes\\tvpifile\\shell\\open\\command", nullptr, viewer);

    EXPECT_EQ(RegisterIepgHandlers(), IepgRegistration::MachineWide);
    EXPECT_EQ(user.Value(L"Software\\Classes\\tvpifile\\shell\\open\\command", nullptr), Text(viewer));
}

// Without the rights for the machine-wide keys, this user's view of the same
// keys takes the registration; when that is refused too, the whole fails.
TEST(IepgHandlersTest, WithTheMachineWideKeysRefusedRegistersForThisUser)
{
    for (const bool userRefused : {false, true})
    {
        SCOPED_TRACE(userRefused ? "this user's keys refused too" : "this user's keys writable");
        ClassesRootScene machine(HKEY_LOCAL_MACHINE, kMachineRoot);
        machine.MakeVolatile(L"Software\\Classes\\tvpidfile\\shell\\open");
        ClassesRootScene user(HKEY_CURRENT_USER, kUserRoot);
        if (userRefused)
        {
            user.MakeVolatile(L"Software\\Classes\\tvpifile\\shell\\open");
        }

        EXPECT_EQ(RegisterIepgHandlers(), userRefused ? IepgRegistration::Failed : IepgRegistration::ThisUser);
        EXPECT_FALSE(machine.Exists(L"Software\\Classes\\tvpidfile\\shell\\open\\command"));
        if (!userRefused)
        {
            const auto want = Text(ThisProgramsCommand());
            EXPECT_EQ(user.Value(L"Software\\Classes\\tvpifile\\shell\\open\\command", nullptr), want);
            EXPECT_EQ(user.Value(L"Software\\Classes\\tvpidfile\\shell\\open\\command", nullptr), want);
            EXPECT_EQ(user.Value(L"Software\\Classes\\.tvpid", nullptr), Text(L"tvpidfile"));
        }
    }
}

// This user's own earlier registration that cannot be removed (its key lets
// nobody set or delete values) is still in force for this user: the result
// says so.
TEST(IepgHandlersTest, ThisUsersRegistrationThatCannotBeRemovedIsReported)
{
    ClassesRootScene machine(HKEY_LOCAL_MACHINE, kMachineRoot);
    ClassesRootScene user(HKEY_CURRENT_USER, kUserRoot);
    const wchar_t key[] = L"Software\\Classes\\tvpifile\\shell\\open\\command";
    SetText(HKEY_CURRENT_USER, key, nullptr, L"\"C:\\Users\\me\\Yorvane.exe\" \"%1\"");
    {
        afx::RegKey command;
        ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, WRITE_DAC, command.put()), ERROR_SUCCESS);
        PSECURITY_DESCRIPTOR pSecurity = nullptr;
        // Everyone: no KEY_SET_VALUE (0x2); everything else.
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x2;;;WD)(A;;KA;;;WD)",
                                                                           SDDL_REVISION_1, &pSecurity, nullptr));
        EXPECT_EQ(::RegSetKeySecurity(command.get(), DACL_SECURITY_INFORMATION, pSecurity), ERROR_SUCCESS);
        ::LocalFree(pSecurity);
    }

    EXPECT_EQ(RegisterIepgHandlers(), IepgRegistration::MachineWideUserKept);
    EXPECT_EQ(machine.Value(L"Software\\Classes\\tvpifile\\shell\\open\\command", nullptr),
              Text(ThisProgramsCommand()));
    EXPECT_EQ(user.Value(L"Software\\Classes\\tvpifile\\shell\\open\\command", nullptr),
              Text(L"\"C:\\Users\\me\\Yorvane.exe\" \"%1\""));
}

/*
 * Checks the registry side of opening .tvpi and .tvpid files: registering, telling who opens a
 * kind, and unregistering. ClassesRootScene redirects a predefined key to a scratch key, and Hives
 * does so for three of them at once, so the functions under test run unchanged while the tests
 * read the outcome through the scene's own handle. A scene has to stand before SetText or a
 * registration runs, because both reach it through the predefined keys. The redirection holds for
 * the whole process, so two scenes for one predefined key must not overlap.
 */
#include "app/IepgHandlers.h"

#include "afx/String.h"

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
    // Whatever an interrupted run left under the root is deleted first, so a scene starts empty.
    // The scratch key is created before the override is set, as the override needs its open
    // handle. Both calls go through HKEY_CURRENT_USER as it stands at that moment, which matters
    // when another scene has redirected that key already.
    explicit ClassesRootScene(HKEY hPredefined = HKEY_CLASSES_ROOT, const wchar_t* root = kRoot)
        : m_hPredefined(hPredefined), m_root(root)
    {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_root);
        ::RegCreateKeyExW(HKEY_CURRENT_USER, m_root, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hRoot, nullptr);
        ::RegOverridePredefKey(m_hPredefined, m_hRoot);
    }
    // The override is lifted before the tree is deleted. For a scene that redirects
    // HKEY_CURRENT_USER itself, the delete would otherwise look for the root beneath the scratch
    // key and leave the real one behind.
    ~ClassesRootScene()
    {
        ::RegOverridePredefKey(m_hPredefined, nullptr);
        ::RegCloseKey(m_hRoot);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_root);
    }
    // No copies: a second object would lift the override and close the same handle again.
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
        // Opened through the scene's handle and not the predefined key, so the answer stays about
        // this scene whatever is redirected.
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
        // The first call only asks for the size. RRF_NOEXPAND keeps a REG_EXPAND_SZ as stored, and
        // RRF_RT_ANY accepts every type, so that the type itself can be compared.
        if (::RegGetValueW(m_hRoot, subKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &cb) != ERROR_SUCCESS)
        {
            return {REG_NONE, {}};
        }
        std::vector<BYTE> data(cb);
        ::RegGetValueW(m_hRoot, subKey, name, RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &cb);
        // The size told by the first call may leave room for an additional terminating null. The
        // second call gives the bytes really copied, and without this cut a comparison with Text
        // could fail on the length alone.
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
    // The null counts: "other" has 5 characters and gives (5 + 1) * 2 = 12 bytes. A value stored
    // without its null would not compare equal.
    return {REG_SZ, std::vector<BYTE>(p, p + (text.size() + 1) * sizeof(wchar_t))};
}

// The program is quoted because its path has a blank, and so is %1, so that a file name with
// blanks arrives as one argument.
const wchar_t kCommand[] = L"\"C:\\Program Files\\Yorvane\\Yorvane.exe\" \"%1\"";

// The machine's classes and this user's, each a key of the test's own; the
// registration writes "Software\Classes" beneath either.
const wchar_t kMachineRoot[] = L"Software\\Yorvane Tests\\Machine";
const wchar_t kUserRoot[] = L"Software\\Yorvane Tests\\User";

// The program the hive tests register, and its open command.
const wchar_t kProgram[] = L"C:\\Program Files\\Yorvane\\Yorvane.exe";

// The predefined keys the registration and the association query read: the
// machine's and this user's keys, and HKEY_CLASSES_ROOT, where the system's
// own query looks (empty, as Wine's shows neither this user's classes nor the
// user's choice).
struct Hives
{
    // The order of the three members matters. This root is created in the real HKEY_CURRENT_USER,
    // before the next member redirects that key.
    ClassesRootScene machine{HKEY_LOCAL_MACHINE, kMachineRoot};
    ClassesRootScene user{HKEY_CURRENT_USER, kUserRoot};
    // HKEY_CURRENT_USER is redirected by now, so this root lies beneath the user scene's key.
    // Members are destroyed in reverse order, so it is deleted while that redirection still holds
    // and is found where it was made.
    ClassesRootScene merged{HKEY_CLASSES_ROOT, L"Software\\Yorvane Tests\\Merged"};
};

const wchar_t kTvpiCommandKey[] = L"Software\\Classes\\tvpifile\\shell\\open\\command";
const wchar_t kTvpidCommandKey[] = L"Software\\Classes\\tvpidfile\\shell\\open\\command";
const wchar_t kViewer[] = L"\"C:\\Viewer\\viewer.exe\" \"%1\"";

// The extension comes with its dot: ".tvpid" gives a path ending in "FileExts\.tvpid\UserChoice".
// The path is relative to HKEY_CURRENT_USER.
std::wstring UserChoiceKey(const wchar_t* extension)
{
    return std::wstring(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\") + extension +
           L"\\UserChoice";
}

// A null name sets the key's default value, and missing keys on the way are created. A failing
// ASSERT leaves only this helper; the calling test runs on with the failure recorded.
void SetText(HKEY root, const wchar_t* key, const wchar_t* name, const std::wstring& text)
{
    ASSERT_EQ(::RegSetKeyValueW(root, key, name, REG_SZ, text.c_str(),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

} // namespace

// Both writers get HKEY_CLASSES_ROOT, so the keys in the table are relative to the classes
// themselves, without "Software\Classes" in front.
TEST(IepgHandlersTest, WritesEveryKeyAndValueOfBothKinds)
{
    ClassesRootScene scene;
    // Run twice: a repeated registration writes the same values again.
    for (int run = 0; run < 2; ++run)
    {
        // The two kinds have writers of their own, and each reports its success separately.
        EXPECT_TRUE(RegisterTvpiCommand(HKEY_CLASSES_ROOT, kCommand));
        EXPECT_TRUE(RegisterTvpidType(HKEY_CLASSES_ROOT, kCommand));
    }

    struct Row
    {
        const wchar_t* key;
        const wchar_t* name;
        // Type and bytes are compared together: the same text stored as another type would fail.
        std::pair<DWORD, std::vector<BYTE>> want;
    } rows[] = {
        {L"tvpifile\\shell\\open\\command", nullptr, Text(kCommand)},
        {L".tvpi\\OpenWithProgids", L"tvpifile", {REG_NONE, {}}},
        {L".tvpid", nullptr, Text(L"tvpidfile")},
        {L".tvpid", L"Content Type", Text(L"application/x-tv-program-digital-info")},
        {L".tvpid\\OpenWithProgids", L"tvpidfile", {REG_NONE, {}}},
        {L"tvpidfile", nullptr, Text(L"TV番組情報")},
        {L"tvpidfile", L"EditFlags", {REG_BINARY, {0x00, 0x00, 0x01, 0x00}}},
        {L"tvpidfile\\shell\\open\\command", nullptr, Text(kCommand)},
        {L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info", L"Extension", Text(L".tvpid")},
    };
    for (const Row& row : rows)
    {
        // Character by character narrowing is enough for the trace, as the keys in the table are
        // plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(row.key, row.key + wcslen(row.key)));
        EXPECT_EQ(scene.Value(row.key, row.name), row.want);
    }
    // The analog kind's writer leaves the extension's type to the system.
    EXPECT_EQ(scene.Value(L".tvpi", nullptr).first, static_cast<DWORD>(REG_NONE));
}

TEST(IepgHandlersTest, LeavesValuesItDoesNotNameAlone)
{
    ClassesRootScene scene;
    // Set before the registration, so the test shows that writing into a key that exists already
    // adds to it and does not replace it.
    SetText(HKEY_CLASSES_ROOT, L".tvpid\\OpenWithProgids", L"Viewer.tvpid", L"other");

    EXPECT_TRUE(RegisterTvpidType(HKEY_CLASSES_ROOT, kCommand));
    EXPECT_EQ(scene.Value(L".tvpid\\OpenWithProgids", L"Viewer.tvpid"), Text(L"other"));
}

TEST(IepgHandlersTest, StopsAtAKeyItCannotCreate)
{
    {
        // Each half has a block of its own. Both scenes use the same root and the same predefined
        // key, so the first has to be taken down before the second is set up.
        ClassesRootScene scene;
        // The volatile key is "open", one level above the key that fails: the registration can
        // open it but not create the lasting "command" key in it.
        scene.MakeVolatile(L"tvpifile\\shell\\open");
        // The analog command fails; the digital kind is written all the same,
        // and the whole registration reports the failure.
        EXPECT_FALSE(RegisterIepgHandlersUnder(HKEY_CLASSES_ROOT, kCommand));
        EXPECT_FALSE(scene.Exists(L"tvpifile\\shell\\open\\command"));
        // The digital kind is the second of the two, so its type being there shows that the first
        // one's failure did not end the registration.
        EXPECT_EQ(scene.Value(L".tvpid", nullptr), Text(L"tvpidfile"));
        EXPECT_EQ(scene.Value(L"MIME\\Database\\Content Type\\application/x-tv-program-digital-info", L"Extension"),
                  Text(L".tvpid"));
    }
    {
        ClassesRootScene scene;
        // Here the refusal falls in the middle of one kind. The type's own values come before its
        // command and the MIME entry after it, which the checks below tell apart.
        scene.MakeVolatile(L"tvpidfile\\shell\\open");
        EXPECT_FALSE(RegisterTvpidType(HKEY_CLASSES_ROOT, kCommand));
        // What came before the failing key stays; nothing after it is written.
        EXPECT_EQ(scene.Value(L"tvpidfile", L"EditFlags").first, static_cast<DWORD>(REG_BINARY));
        EXPECT_FALSE(scene.Exists(L"tvpidfile\\shell\\open\\command"));
        EXPECT_FALSE(scene.Exists(L"MIME"));
    }
}

// A registration and its undoing in the scenes a user's system may hold: what
// each hive ends with, what Windows then opens each kind with, and that
// unregistering leaves every hive as it found it.
TEST(IepgHandlersTest, RegistersInBothHivesTellsWhoOpensAndUndoesIt)
{
    using Kind = IepgOpener::Kind;
    const std::wstring temp = []
    {
        wchar_t path[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, path);
        // GetTempPathW ends its path with a backslash, so folder names are appended to it
        // directly.
        return std::wstring(path);
    }();
    const std::wstring inZip = temp + L"Temp1_Yorvane-1.0.0.zip\\Yorvane.exe";
    struct Scene
    {
        const char* name;
        std::wstring program;
        // A plain function pointer: the lambdas capture nothing and reach the hives through the
        // redirected predefined keys or the argument. It is called once the hives stand, never
        // while the table is built.
        void (*setUp)(Hives&);
        IepgRegistration want;
        Kind tvpid;                        // who opens .tvpid files afterwards (.tvpi: Yorvane)
        const wchar_t* userTvpidAfterUndo; // this user's .tvpid type after unregistering; null: none
    } scenes[] = {
        {"a clean system", kProgram, [](Hives&) {}, IepgRegistration::ThisUserAndMachine, Kind::Yorvane, nullptr},
        {"the machine's classes refused", kProgram,
         [](Hives& h) { h.machine.MakeVolatile(L"Software\\Classes\\tvpidfile\\shell\\open"); },
         IepgRegistration::ThisUser, Kind::Yorvane, nullptr},
        {"this user's classes refused", kProgram,
         [](Hives& h) { h.user.MakeVolatile(L"Software\\Classes\\tvpidfile\\shell\\open"); },
         IepgRegistration::MachineOnly, Kind::Yorvane, nullptr},
        {"an older copy saved under another name, for this user", kProgram,
         [](Hives&)
         {
             // The older copy differs in its path and file name but uses the same type names, so
             // the registration has to write over its commands. Nothing of it is expected back
             // after unregistering.
             const std::wstring older = L"\"C:\\Users\\me\\Downloads\\Yorvane (1).exe\" \"%1\"";
             SetText(HKEY_CURRENT_USER, kTvpiCommandKey, nullptr, older);
             SetText(HKEY_CURRENT_USER, kTvpidCommandKey, nullptr, older);
             SetText(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr, L"tvpidfile");
         },
         IepgRegistration::ThisUserAndMachine, Kind::Yorvane, nullptr},
        {"another program's type of .tvpid, for this user", kProgram,
         [](Hives&)
         {
             // Another program's type stands where the registration writes its own. Yorvane opens
             // the kind while registered, and unregistering has to put this earlier type back.
             SetText(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr, L"Viewer.tvpid");
             SetText(HKEY_CURRENT_USER, L"Software\\Classes\\Viewer.tvpid\\shell\\open\\command", nullptr, kViewer);
         },
         IepgRegistration::ThisUserAndMachine, Kind::Yorvane, L"Viewer.tvpid"},
        {"the user chose another program for .tvpid", kProgram,
         [](Hives&)
         {
             // The choice is kept apart from the classes: both hives take the registration, and
             // still the other program opens the kind.
             SetText(HKEY_CURRENT_USER, UserChoiceKey(L".tvpid").c_str(), L"ProgId", L"Viewer.tvpid");
             SetText(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Viewer.tvpid\\shell\\open\\command", nullptr, kViewer);
         },
         IepgRegistration::ThisUserAndMachine, Kind::Other, nullptr},
        {"a copy run from inside a zip", inZip, [](Hives&) {}, IepgRegistration::TemporaryCopy, Kind::None, nullptr},
    };
    for (const Scene& scene : scenes)
    {
        SCOPED_TRACE(scene.name);
        // Made anew for each scene, so nothing one scene wrote reaches the next.
        Hives hives;
        scene.setUp(hives);
        const CString program(scene.program.c_str());
        // The command expected for this scene's program: its path in quotes, a blank, then "%1" in
        // quotes.
        const auto command = Text(L"\"" + scene.program + L"\" \"%1\"");

        EXPECT_EQ(RegisterIepgHandlers(program), scene.want);
        // The expected result also tells which hives must hold the keys. For TemporaryCopy both
        // flags are false: a copy that will vanish is written to neither.
        const bool inUser =
            scene.want == IepgRegistration::ThisUserAndMachine || scene.want == IepgRegistration::ThisUser;
        const bool inMachine =
            scene.want == IepgRegistration::ThisUserAndMachine || scene.want == IepgRegistration::MachineOnly;
        for (const auto& hive : {std::make_pair(&hives.user, inUser), std::make_pair(&hives.machine, inMachine)})
        {
            const ClassesRootScene& h = *hive.first;
            SCOPED_TRACE(&h == &hives.user ? "this user's hive" : "the machine's hive");
            // Comparing the outcome of == with the flag checks both ways at once: a hive that was
            // registered must hold exactly this value, and one that was refused must not. With
            // ThisUser, the machine's hive has to differ in every row below.
            EXPECT_EQ(h.Value(kTvpiCommandKey, nullptr) == command, hive.second);
            EXPECT_EQ(h.Value(kTvpidCommandKey, nullptr) == command, hive.second);
            EXPECT_EQ(h.Value(L"Software\\Classes\\.tvpid", nullptr) == Text(L"tvpidfile"), hive.second);
            // Value answers REG_NONE for a missing value as well as for a stored one, so the key's
            // existence has to be asked too.
            EXPECT_EQ(h.Value(L"Software\\Classes\\.tvpid\\OpenWithProgids", L"tvpidfile").first == REG_NONE &&
                          h.Exists(L"Software\\Classes\\.tvpid\\OpenWithProgids"),
                      hive.second);
            EXPECT_EQ(h.Value(L"Software\\RegisteredApplications", L"Yorvane") ==
                          Text(L"Software\\Brennock\\Yorvane\\Capabilities"),
                      hive.second);
            EXPECT_EQ(h.Value(L"Software\\Brennock\\Yorvane\\Capabilities\\FileAssociations", L".tvpid") ==
                          Text(L"tvpidfile"),
                      hive.second);
        }
        if (scene.want != IepgRegistration::TemporaryCopy)
        {
            EXPECT_EQ(OpenerOf(L".tvpi", program).kind, Kind::Yorvane);
            const IepgOpener tvpid = OpenerOf(L".tvpid", program);
            EXPECT_EQ(tvpid.kind, scene.tvpid);
            if (scene.tvpid == Kind::Other)
            {
                // The program is the path taken out of the command, without its quotes and without
                // the argument.
                EXPECT_EQ(tvpid.strProgram, L"C:\\Viewer\\viewer.exe");
            }
        }

        // Both flags are expected to be true in all scenes, also where a hive had refused the
        // registration or was not written to. A true flag says that nothing of the registration is
        // left in the hive, not that something was removed.
        const IepgUnregistration undone = UnregisterIepgHandlers(program);
        EXPECT_TRUE(undone.bThisUser);
        EXPECT_TRUE(undone.bMachine);
        for (const ClassesRootScene* h : {&hives.user, &hives.machine})
        {
            SCOPED_TRACE(h == &hives.user ? "this user's hive, undone" : "the machine's hive, undone");
            EXPECT_FALSE(h->Exists(L"Software\\Classes\\tvpifile\\shell\\open\\command"));
            EXPECT_FALSE(h->Exists(L"Software\\Classes\\tvpidfile"));
            EXPECT_FALSE(h->Exists(L"Software\\Classes\\.tvpi"));
            EXPECT_FALSE(h->Exists(L"Software\\Brennock"));
            EXPECT_EQ(h->Value(L"Software\\RegisteredApplications", L"Yorvane").first, static_cast<DWORD>(REG_NONE));
            // Only this user's hive had another type of .tvpid before in any scene, so the
            // machine's must end with none.
            const wchar_t* before = h == &hives.user ? scene.userTvpidAfterUndo : nullptr;
            // The same pair Value gives for a missing value, so one comparison covers both
            // outcomes.
            const std::pair<DWORD, std::vector<BYTE>> none(REG_NONE, {});
            EXPECT_EQ(h->Value(L"Software\\Classes\\.tvpid", nullptr), before ? Text(before) : none);
        }
        // Other programs' keys stay.
        if (scene.userTvpidAfterUndo)
        {
            EXPECT_EQ(hives.user.Value(L"Software\\Classes\\Viewer.tvpid\\shell\\open\\command", nullptr),
                      Text(kViewer));
        }
        if (scene.tvpid == Kind::Other)
        {
            // The user's choice is not the registration's to change, neither when registering nor
            // when undoing it.
            EXPECT_EQ(hives.user.Value(UserChoiceKey(L".tvpid").c_str(), L"ProgId"), Text(L"Viewer.tvpid"));
        }
    }
}

// Unregistering removes only what the registration wrote: another program's
// verb and values beside Yorvane's, and the system's own type of .tvpi, stay.
TEST(IepgHandlersTest, UnregisteringLeavesOtherProgramsKeysAndValues)
{
    Hives hives;
    // The text is the very type name the program uses, but the registration does not write this
    // value. Unregistering therefore cannot go by the text alone, or it would take away a type
    // that was there before.
    SetText(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.tvpi", nullptr, L"tvpifile");
    // Fatal on failure: what follows is about removing a registration that both hives hold.
    ASSERT_EQ(RegisterIepgHandlers(kProgram), IepgRegistration::ThisUserAndMachine);
    const wchar_t print[] = L"Software\\Classes\\tvpidfile\\shell\\print\\command";
    const wchar_t mime[] = L"Software\\Classes\\MIME\\Database\\Content Type\\application/x-tv-program-digital-info";
    // Added after the registration and inside keys it made or uses. Deleting those keys whole
    // would take these values with them, so unregistering has to go value by value and verb by
    // verb.
    SetText(HKEY_CURRENT_USER, print, nullptr, L"\"C:\\Viewer\\viewer.exe\" /p \"%1\"");
    SetText(HKEY_CURRENT_USER, mime, L"CLSID", L"{00000000-0000-0000-0000-000000000000}");
    SetText(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid\\OpenWithProgids", L"Viewer.tvpid", L"");
    SetText(HKEY_CURRENT_USER, L"Software\\RegisteredApplications", L"Viewer", L"Software\\Viewer\\Capabilities");

    const IepgUnregistration undone = UnregisterIepgHandlers(kProgram);
    EXPECT_TRUE(undone.bThisUser && undone.bMachine);

    EXPECT_EQ(hives.user.Value(print, nullptr), Text(L"\"C:\\Viewer\\viewer.exe\" /p \"%1\""));
    // The type's key outlives the undoing because the print verb is still beneath it, but its own
    // text and the open verb are gone.
    EXPECT_EQ(hives.user.Value(L"Software\\Classes\\tvpidfile", nullptr).first, static_cast<DWORD>(REG_NONE));
    EXPECT_FALSE(hives.user.Exists(L"Software\\Classes\\tvpidfile\\shell\\open"));
    EXPECT_EQ(hives.user.Value(mime, L"Extension").first, static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(hives.user.Value(mime, L"CLSID"), Text(L"{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(hives.user.Value(L"Software\\Classes\\.tvpid\\OpenWithProgids", L"Viewer.tvpid"), Text(L""));
    EXPECT_EQ(hives.user.Value(L"Software\\Classes\\.tvpid\\OpenWithProgids", L"tvpidfile").first,
              static_cast<DWORD>(REG_NONE));
    EXPECT_EQ(hives.user.Value(L"Software\\RegisteredApplications", L"Viewer"),
              Text(L"Software\\Viewer\\Capabilities"));
    EXPECT_EQ(hives.machine.Value(L"Software\\Classes\\.tvpi", nullptr), Text(L"tvpifile"));
    // With no other program's keys in it, the type's key goes entirely, in contrast to the .tvpi
    // value above.
    EXPECT_FALSE(hives.machine.Exists(L"Software\\Classes\\tvpifile"));
}

// This user's own earlier registration that cannot be replaced (its key lets
// nobody set values) stays in force for this user: the result and the
// question who opens the kind both say so.
TEST(IepgHandlersTest, ThisUsersKeyThatCannotBeReplacedIsReported)
{
    Hives hives;
    const std::wstring older = L"\"C:\\Users\\me\\Yorvane.exe\" \"%1\"";
    SetText(HKEY_CURRENT_USER, kTvpiCommandKey, nullptr, older);
    {
        afx::RegKey command;
        // WRITE_DAC is the one right asked for, as the handle serves only to change the key's
        // access list.
        ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, kTvpiCommandKey, 0, WRITE_DAC, command.put()), ERROR_SUCCESS);
        // The conversion allocates the descriptor, and LocalFree gives it back. In its text the
        // denying entry stands before the allowing one: entries are taken in order, so the other
        // way round KEY_SET_VALUE would be granted before the denial was reached.
        PSECURITY_DESCRIPTOR pSecurity = nullptr;
        // Everyone: no KEY_SET_VALUE (0x2); everything else.
        ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x2;;;WD)(A;;KA;;;WD)",
                                                                           SDDL_REVISION_1, &pSecurity, nullptr));
        EXPECT_EQ(::RegSetKeySecurity(command.get(), DACL_SECURITY_INFORMATION, pSecurity), ERROR_SUCCESS);
        ::LocalFree(pSecurity);
    }

    // One refused command is enough for this user's hive not to count as registered, while the
    // machine's is written in full.
    EXPECT_EQ(RegisterIepgHandlers(kProgram), IepgRegistration::MachineOnly);
    EXPECT_EQ(hives.machine.Value(kTvpiCommandKey, nullptr), Text(kCommand));
    EXPECT_EQ(hives.user.Value(kTvpiCommandKey, nullptr), Text(older));
    const IepgOpener tvpi = OpenerOf(L".tvpi", kProgram);
    // The older path ends in Yorvane.exe too, but it lies in another folder: the whole path
    // decides, not the file name. The machine's new command does not help, since this user's
    // classes come before it.
    EXPECT_EQ(tvpi.kind, IepgOpener::Kind::Other);
    EXPECT_EQ(tvpi.strProgram, L"C:\\Users\\me\\Yorvane.exe");
}

// The one question who opens a kind: the user's choice first, then the
// system's own answer, then this user's classes over the machine's.
TEST(IepgHandlersTest, OpeningCommandHonoursTheUsersChoiceFirst)
{
    struct Case
    {
        const char* name;
        // No argument is needed: the steps write through the predefined keys, which the Hives in
        // the loop has redirected by then.
        void (*setUp)();
        const wchar_t* want;
    } cases[] = {
        {"nothing anywhere", [] {}, L""},
        {"the system's answer",
         []
         {
             // Nothing is set in the other two hives, so this answer can only come from
             // HKEY_CLASSES_ROOT.
             SetText(HKEY_CLASSES_ROOT, L".tvpid", nullptr, L"Merged.tvpid");
             SetText(HKEY_CLASSES_ROOT, L"Merged.tvpid\\shell\\open\\command", nullptr, L"merged.exe \"%1\"");
         },
         L"merged.exe \"%1\""},
        {"this user's type over the machine's",
         []
         {
             // Both hives get a complete type and command. Either alone would give an answer, so
             // the result shows which one comes first.
             SetText(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.tvpid", nullptr, L"Machine.tvpid");
             SetText(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Machine.tvpid\\shell\\open\\command", nullptr,
                     L"machine.exe \"%1\"");
             SetText(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr, L"User.tvpid");
             SetText(HKEY_CURRENT_USER, L"Software\\Classes\\User.tvpid\\shell\\open\\command", nullptr,
                     L"user.exe \"%1\"");
         },
         L"user.exe \"%1\""},
        {"the user's choice over the classes",
         []
         {
             // This user's classes hold a full registration that would answer by itself. The
             // chosen type's command lies in the machine's classes, so the choice is looked up
             // there as well.
             SetText(HKEY_CURRENT_USER, L"Software\\Classes\\.tvpid", nullptr, L"tvpidfile");
             SetText(HKEY_CURRENT_USER, kTvpidCommandKey, nullptr, kCommand);
             SetText(HKEY_CURRENT_USER, UserChoiceKey(L".tvpid").c_str(), L"ProgId", L"Viewer.tvpid");
             SetText(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Viewer.tvpid\\shell\\open\\command", nullptr, kViewer);
         },
         kViewer},
        {"the user's choice of a program that is gone",
         [] { SetText(HKEY_CURRENT_USER, UserChoiceKey(L".tvpid").c_str(), L"ProgId", L"Gone.tvpid"); }, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Hives hives;
        c.setUp();
        // The command comes back as it is stored, quotes and "%1" included; OpenerOf is the one
        // that gives a bare program path.
        EXPECT_EQ(OpeningCommand(L".tvpid"), c.want);
    }
}

TEST(IepgHandlersTest, FindsACopyInTheTemporaryFolder)
{
    wchar_t path[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, path);
    std::wstring temp(path);
    // Paths on Windows are compared without regard to case, so the folder in capitals has to be
    // recognised too.
    std::wstring upper(temp);
    ::CharUpperW(&upper[0]);
    // The trailing backslash is cut and "2" put in its place: a folder "...\Temp\" gives
    // "...\Temp2\Yorvane.exe". It starts with the same letters but is a folder beside the
    // temporary one, so a comparison has to include the separator.
    const std::wstring sibling = temp.substr(0, temp.size() - 1) + L"2\\Yorvane.exe";
    struct Case
    {
        std::wstring program;
        bool want;
    } cases[] = {
        {temp + L"Temp1_Yorvane-1.0.0.zip\\Yorvane.exe", true},
        {upper + L"7zO1234\\Yorvane.exe", true},
        {L"C:\\Program Files\\Yorvane\\Yorvane.exe", false},
        {sibling, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.program.begin(), c.program.end()));
        EXPECT_EQ(IsInTemporaryFolder(CString(c.program.c_str())), c.want);
    }
}

TEST(IepgHandlersTest, TheSettingsPageNamesYorvaneOnWindows11)
{
    // Build 19045 is still before Windows 11, whose builds start at 22000, and gets the general
    // page even for a user's registration. From 22000 on the flag picks the parameter: true names
    // the app as this user's, false as the machine's.
    EXPECT_EQ(DefaultAppsPage(19045, true), L"ms-settings:defaultapps");
    EXPECT_EQ(DefaultAppsPage(22000, true), L"ms-settings:defaultapps?registeredAppUser=Yorvane");
    EXPECT_EQ(DefaultAppsPage(22631, false), L"ms-settings:defaultapps?registeredAppMachine=Yorvane");
}

// A registration for every user that this user may not change (made earlier
// by an administrator) is not reported as removed; this user's own goes.
// Sets the key's access for everyone, in the SDDL's terms.
void SetAccess(HKEY root, const wchar_t* key, const wchar_t* sddl)
{
    afx::RegKey opened;
    // A failed ASSERT ends this helper only, not the test that called it.
    ASSERT_EQ(::RegOpenKeyExW(root, key, 0, WRITE_DAC, opened.put()), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR pSecurity = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &pSecurity, nullptr));
    EXPECT_EQ(::RegSetKeySecurity(opened.get(), DACL_SECURITY_INFORMATION, pSecurity), ERROR_SUCCESS);
    ::LocalFree(pSecurity);
}

// The hives are undone and reported one by one: a refusal in the machine's does not keep this
// user's from being removed.
TEST(IepgHandlersTest, AMachineWideRegistrationThisUserCannotChangeIsReported)
{
    Hives hives;
    ASSERT_EQ(RegisterIepgHandlers(kProgram), IepgRegistration::ThisUserAndMachine);
    // Done after the registration, which needs to write here. The key's owner may still change its
    // access list although the list grants reading only, and so the last step can open the key
    // with WRITE_DAC again.
    SetAccess(HKEY_LOCAL_MACHINE, L"Software\\Classes", L"D:(A;;KR;;;WD)"); // reading only

    const IepgUnregistration undone = UnregisterIepgHandlers(kProgram);
    EXPECT_TRUE(undone.bThisUser);
    EXPECT_FALSE(undone.bMachine);
    EXPECT_FALSE(hives.user.Exists(L"Software\\Classes\\tvpidfile"));
    // The command is read back unchanged, which is why the machine's flag has to be false: files
    // would still open with the program for other users.
    EXPECT_EQ(hives.machine.Value(kTvpidCommandKey, nullptr), Text(kCommand));
    // Full access again, so that the scene can be removed.
    SetAccess(HKEY_LOCAL_MACHINE, L"Software\\Classes", L"D:(A;;KA;;;WD)");
}

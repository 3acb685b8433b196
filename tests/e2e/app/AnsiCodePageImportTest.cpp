// An iEPG file imported under each ANSI code page the users' Windows may
// have: 932 (Japanese), 1252 (Western, an English Windows) and 65001
// (Windows' UTF-8 option). The file is Shift_JIS whatever the system's code
// page; mAgicTV5 keeps its records in that code page. CTest runs this suite
// under the locale of each (Wine takes the code page from it).
#include "Scene.h"

#include "DialogIds.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

const wchar_t kAsahi[] = L"\u30C6\u30EC\u30D3\u671D\u65E5"; // テレビ朝日
const wchar_t kTokyo[] = L"\u30C6\u30EC\u30D3\u6771\u4EAC"; // テレビ東京
// What mAgicTV5 may have in its own table under 1252, where both stations
// above are spelled so.
const wchar_t kLookAlike[] = L"?????";
const wchar_t kCannotReserve[] = L"予約重複等でmAgicTV5に予約できません。";

// The child that tells its ANSI code page through its exit code.
const wchar_t kChildVariable[] = L"YORVANE_TEST_CODE_PAGE_CHILD";

// The ANSI code page Wine gives each locale the tests run under.
UINT CodePageOfLocale()
{
    wchar_t locale[64] = {};
    ::GetEnvironmentVariableW(L"LC_ALL", locale, 64);
    const std::map<std::wstring, UINT> codePages = {
        {L"ja_JP.UTF-8", 932},
        {L"en_US.UTF-8", 1252},
        {L"hi_IN.UTF-8", 65001},
    };
    const auto found = codePages.find(locale);
    return found == codePages.end() ? 0 : found->second;
}

std::string Narrow(UINT cp, const std::wstring& text)
{
    const int cb = ::WideCharToMultiByte(cp, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(cp, 0, text.c_str(), -1, &out[0], cb, nullptr, nullptr);
    out.resize(static_cast<size_t>(cb - 1));
    return out;
}

SYSTEMTIME InMinutes(int minutes)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    now.wSecond = 0;
    now.wMilliseconds = 0;
    FILETIME ft;
    ::SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(minutes) * 60 * 10000000ULL;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME out;
    ::FileTimeToSystemTime(&ft, &out);
    return out;
}

struct Programme
{
    std::wstring station;
    std::wstring title;
    std::wstring description;
    SYSTEMTIME start;
};

// A digital iEPG file in Shift_JIS with CR LF line ends, as TV-guide pages
// hand them out, for half an hour from the start (an end past midnight is
// read as the next day's).
std::string Tvpid(const Programme& p)
{
    SYSTEMTIME end = p.start;
    end.wMinute = static_cast<WORD>((p.start.wMinute + 30) % 60);
    end.wHour = static_cast<WORD>((p.start.wHour + (p.start.wMinute + 30) / 60) % 24);
    wchar_t text[1024];
    std::swprintf(text, 1024,
                  L"Content-type: application/x-tv-program-digital-info; charset=shift_jis\r\n"
                  L"version: 2\r\nstation-name: %ls\r\nyear: %d\r\nmonth: %d\r\ndate: %d\r\n"
                  L"start: %02d:%02d\r\nend: %02d:%02d\r\nprogram-title: %ls\r\ngenre-1: 0\r\n\r\n%ls",
                  p.station.c_str(), p.start.wYear, p.start.wMonth, p.start.wDay, p.start.wHour, p.start.wMinute,
                  end.wHour, end.wMinute, p.title.c_str(), p.description.c_str());
    return Narrow(932, text);
}

std::string DateKey(const SYSTEMTIME& start)
{
    char text[32];
    std::snprintf(text, sizeof text, "%4d/%02d/%02d_%02d:%02d", start.wYear, start.wMonth, start.wDay, start.wHour,
                  start.wMinute);
    return text;
}

// The names of the preset table's entries.
std::set<std::wstring> PresetNames()
{
    std::set<std::wstring> names;
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kPresetTableKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    {
        return names;
    }
    for (DWORD index = 0;; ++index)
    {
        wchar_t name[16384];
        DWORD cch = 16384;
        if (::RegEnumValueW(hKey, index, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        {
            break;
        }
        names.insert(std::wstring(name, cch));
    }
    ::RegCloseKey(hKey);
    return names;
}

class AnsiCodePageImportTest : public testing::Test
{
protected:
    AnsiCodePageImportTest() : scene(Scene::StandIn::Present), m_presetsBefore(PresetNames())
    {
        scene.RedirectDataFolder();
        for (const wchar_t* station : {kAsahi, kTokyo, kLookAlike})
        {
            scene.ForgetStation(station);
        }
        // Inputs 0x0101 and 0x0102, named so that every code page holds
        // their names, as mAgicTV5 keeps them.
        standin::State state = standin::DefaultScene();
        state.inputs[0].channel.strName = L"Input 1";
        state.inputs[1].channel.strName = L"Input 2";
        state.switches.dialogs = standin::DialogAnswer::User;
        scene.WriteState(state);
    }

    // A program that misreads the station records it under a name of its
    // own making: every entry the test added goes, whatever its name.
    ~AnsiCodePageImportTest() override
    {
        for (const std::wstring& name : PresetNames())
        {
            if (m_presetsBefore.count(name) == 0)
            {
                ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, name.c_str());
            }
        }
    }

    void SetUp() override
    {
        m_cp = CodePageOfLocale();
        ASSERT_NE(m_cp, 0u) << "a locale this suite does not know";
        ASSERT_EQ(::GetACP(), m_cp);
    }

    // A text as mAgicTV5 gets it back from its record: the text itself
    // wherever the code page holds it.
    std::wstring AsStored(const std::wstring& text) const
    {
        const std::string narrow = Narrow(m_cp, text);
        const int cch = ::MultiByteToWideChar(m_cp, 0, narrow.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<size_t>(cch), L'\0');
        ::MultiByteToWideChar(m_cp, 0, narrow.c_str(), -1, &wide[0], cch);
        wide.resize(static_cast<size_t>(cch - 1));
        return wide;
    }

    void Import(ui::Process& yorvane, const Programme& p, const wchar_t* name)
    {
        ASSERT_TRUE(scene.Start(yorvane, L"\"" + scene.WriteFile(name, Tvpid(p)) + L"\""));
    }

    // Imports a free programme and confirms it in the stand-in's window,
    // which shows the title as mAgicTV5 received it.
    void Reserve(const Programme& p)
    {
        ui::Process yorvane;
        Import(yorvane, p, L"first.tvpid");
        HWND window = ui::WaitForWindow(kNewReservationTitle, kWindowTimeoutMs);
        ASSERT_NE(window, nullptr) << "no 新規予約 window";
        EXPECT_EQ(ui::ControlText(window, IDC_NEWRES_TITLE), AsStored(p.title));
        EXPECT_TRUE(ui::PressButton(window, IDOK));
        ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    }

    std::string Schedule() const { return scene.ReadFile(L"data\\ExSchedule.dat"); }

    Scene scene;
    const std::set<std::wstring> m_presetsBefore;
    UINT m_cp = 0;
};

} // namespace

// What this test program does when started again as a child: end with its
// ANSI code page.
TEST(AnsiCodePageChild, EndsWithItsCodePage)
{
    wchar_t value[8] = {};
    if (::GetEnvironmentVariableW(kChildVariable, value, 8) == 0)
    {
        GTEST_SKIP() << "started as a test, not as a child";
    }
    std::fflush(stdout);
    ::ExitProcess(::GetACP());
}

// The programs a test starts (Yorvane.exe among them) run under the code
// page of the locale as this one does.
TEST_F(AnsiCodePageImportTest, ProgramsStartedRunUnderTheLocalesCodePage)
{
    ::SetEnvironmentVariableW(kChildVariable, L"1");
    ui::Process child;
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const bool started = child.Start(L"\"" + std::wstring(self) + L"\" --gtest_filter=AnsiCodePageChild.*");
    ::SetEnvironmentVariableW(kChildVariable, nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(child.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(child.ExitCode(), m_cp);
}

// The file's station reaches ExSchedule.dat and the preset table exactly,
// its title reaches mAgicTV5 as well as the code page holds it, and the
// update dialog shows the file's own texts.
TEST_F(AnsiCodePageImportTest, TheFilesTextsReachMagicTvAndTheUpdateDialog)
{
    Programme first{kAsahi, L"\u30CB\u30E5\u30FC\u30B9 7", L"\u6700\u521D\u306E\u8AAC\u660E\u3002", InMinutes(120)};
    Reserve(first); // ニュース 7, 最初の説明。

    auto reservations = scene.ReadState().reservations;
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, AsStored(first.title));
    EXPECT_EQ(reservations[0].channel.dwChannel, 0x0101u);
    char key[64];
    std::snprintf(key, sizeof key, ",%04d,%s,\"", static_cast<int>(reservations[0].channel.dwChannel),
                  DateKey(first.start).c_str());
    EXPECT_NE(Schedule().find(key + Narrow(CP_UTF8, kAsahi) + "\"\r\n"), std::string::npos) << Schedule();
    EXPECT_EQ(PresetOf(kAsahi), 0x0101u);

    Programme again = first;
    again.title = L"\u30CB\u30E5\u30FC\u30B9 7 \u7279\u96C6";    // ニュース 7 特集
    again.description = L"\u65B0\u3057\u3044\u8AAC\u660E\u3002"; // 新しい説明。
    ui::Process yorvane;
    Import(yorvane, again, L"again.tvpid");
    HWND dialog = ui::WaitForWindow(kUpdateTitle, kWindowTimeoutMs);
    ASSERT_NE(dialog, nullptr) << "no update dialog";
    EXPECT_EQ(ui::ControlText(dialog, IDC_STATION), kAsahi);
    EXPECT_EQ(ui::ControlText(dialog, IDC_NEW_TITLE), again.title);
    EXPECT_EQ(ui::ControlText(dialog, IDC_NEW_INFO), again.description);
    EXPECT_EQ(ui::ControlText(dialog, IDC_CUR_TITLE), AsStored(first.title));
    EXPECT_TRUE(ui::PressButton(dialog, IDOK));
    ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));

    reservations = scene.ReadState().reservations;
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, AsStored(again.title));
    EXPECT_EQ(reservations[0].strDescription, AsStored(again.description));
}

// A テレビ東京 programme at the time of a テレビ朝日 reservation is another
// station's: it collides on the input, and never opens the update dialog on
// the テレビ朝日 reservation. Neither is looked up in the preset table under
// a name the code page cannot hold (where mAgicTV5 may have both stations as
// one look-alike entry): both book the first input, as unregistered stations.
TEST_F(AnsiCodePageImportTest, TwoStationsAtOneTimeStayTwo)
{
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, kLookAlike, REG_DWORD, "\x02\x01\0\0", 4),
              ERROR_SUCCESS);
    Programme asahi{kAsahi, L"\u671D\u306E\u756A\u7D44", L"", InMinutes(90)}; // 朝の番組
    Reserve(asahi);
    auto reservations = scene.ReadState().reservations;
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].channel.dwChannel, 0x0101u);

    Programme tokyo{kTokyo, L"\u6771\u4EAC\u306E\u756A\u7D44", L"", asahi.start}; // 東京の番組
    ui::Process yorvane;
    Import(yorvane, tokyo, L"tokyo.tvpid");
    // Whatever window the import shows is answered, so that only the
    // expected message passes.
    std::vector<std::wstring> shown;
    EXPECT_TRUE(AnswerUntilExit(yorvane, {IDCANCEL, IDC_STATION, true}, shown)) << "the import did not end";
    EXPECT_EQ(shown, std::vector<std::wstring>{kCannotReserve});
    reservations = scene.ReadState().reservations;
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, AsStored(asahi.title));
}

// An iEPG file opened from a browser, end to end: Yorvane.exe with the file's
// path in quotes, the stand-in's windows, and what lasts afterwards (the
// stand-in's reservations, ExSchedule.dat in the redirected data folder,
// mAgicTV5's preset table).
#include "Scene.h"

#include "DialogIds.h"
#include "app/HandOffQueue.h"
#include "resource.h"
#include "support/LongPathFile.h"
#include "support/Placement.h"
#include "support/ScopedVariable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

const wchar_t kStation[] = L"E2Eテスト局";
const wchar_t kModifyTitle[] = L"予約変更";
// The sentences the program's messages begin with (FirstParagraph).
const wchar_t kOver[] = L"予約内時間が過ぎています。";
const wchar_t kCannotReserve[] = L"予約重複等でmAgicTV5に予約できません。";
const wchar_t kNotChanged[] = L"mAgicTV5の予約を変更できませんでした。";
const wchar_t kNotListed[] = L"mAgicTV5の予約一覧を読み取れないため、予約できません。";
const wchar_t kInputsUnread[] = L"mAgicTV5の外部入力の一覧を読み取れないため、予約できません。";
const wchar_t kUnconfirmed[] = L"mAgicTV5から予約の確認がありませんでした。mAgicTV5の予約一覧を確認してください。";
const wchar_t kMadeUnreadable[] =
    L"mAgicTV5に予約しましたが、その内容を読み取れませんでした。mAgicTV5の予約一覧を確認してください。";

// Local time `minutes` from now, on a whole minute.
SYSTEMTIME LocalIn(const SYSTEMTIME& from, int minutes)
{
    FILETIME ft;
    ::SystemTimeToFileTime(&from, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(minutes) * 60 * 10000000LL);
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME out;
    ::FileTimeToSystemTime(&ft, &out);
    return out;
}

SYSTEMTIME NowIn(int minutes)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    now.wSecond = 0;
    now.wMilliseconds = 0;
    return LocalIn(now, minutes);
}

// A reservation's date and times as the program's messages and windows show
// them: "2027/01/02 (土) 21:00～21:30".
std::wstring Period(const SYSTEMTIME& start, int minutes)
{
    static const wchar_t* const kWeekdays[] = {L"日", L"月", L"火", L"水", L"木", L"金", L"土"};
    const SYSTEMTIME end = LocalIn(start, minutes);
    const SYSTEMTIME day = LocalIn(start, 0); // with its weekday
    wchar_t text[64];
    swprintf(text, 64, L"%04d/%02d/%02d (%ls) %02d:%02d\uFF5E%02d:%02d", start.wYear, start.wMonth, start.wDay,
             kWeekdays[day.wDayOfWeek], start.wHour, start.wMinute, end.wHour, end.wMinute);
    return text;
}

std::string Sjis(const std::wstring& text)
{
    const int cb = ::WideCharToMultiByte(932, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(932, 0, text.c_str(), -1, &out[0], cb, nullptr, nullptr);
    out.resize(static_cast<size_t>(cb - 1));
    return out;
}

std::string Utf8(const std::wstring& text)
{
    const int cb = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], cb, nullptr, nullptr);
    out.resize(static_cast<size_t>(cb - 1));
    return out;
}

struct Programme
{
    SYSTEMTIME start;
    int minutes = 30;
    std::wstring title = L"E2E番組";
    std::wstring description = L"番組の説明です。";
    int month = 0; // when not 0, written in place of the start's month
};

// A digital iEPG file in Shift_JIS with CR LF line ends, as TV-guide pages
// hand them out.
std::string Tvpid(const Programme& p)
{
    const SYSTEMTIME end = LocalIn(p.start, p.minutes);
    wchar_t text[2048];
    swprintf(text, 2048,
             L"Content-type: application/x-tv-program-digital-info; charset=shift_jis\r\n"
             L"version: 2\r\nstation-name: %ls\r\nyear: %d\r\nmonth: %02d\r\ndate: %02d\r\n"
             L"start: %02d:%02d\r\nend: %02d:%02d\r\nprogram-title: %ls\r\ngenre-1: 3\r\n\r\n%ls",
             kStation, p.start.wYear, p.month ? p.month : p.start.wMonth, p.start.wDay, p.start.wHour, p.start.wMinute,
             end.wHour, end.wMinute, p.title.c_str(), p.description.c_str());
    return Sjis(text);
}

// ExSchedule.dat's date key of a one-off reservation.
std::string DateKey(const SYSTEMTIME& start)
{
    char text[32];
    std::snprintf(text, sizeof text, "%4d/%02d/%02d_%02d:%02d", start.wYear, start.wMonth, start.wDay, start.wHour,
                  start.wMinute);
    return text;
}

// The key of a weekly one: the weekdays from Sunday, and the start time.
std::string WeeklyKey(unsigned weekdays, const SYSTEMTIME& start)
{
    std::string key = "WEK";
    for (int day = 0; day < 7; ++day)
    {
        key += (weekdays >> day & 1) ? '1' : '0';
    }
    char time[16];
    std::snprintf(time, sizeof time, "_%02d:%02d", start.wHour, start.wMinute);
    return key + time;
}

// ExSchedule.dat's line of a reservation: kind plus ID, input, key, station.
std::string ScheduleLine(int kindAndId, DWORD channel, const std::string& key)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d,%04d,%s,\"", kindAndId, static_cast<int>(channel), key.c_str());
    return text + Utf8(kStation) + "\"\r\n";
}

// Two usable inputs, 0x0101 and 0x0102, and the stand-in's windows answered
// as `dialogs` says.
standin::State TwoInputs(standin::DialogAnswer dialogs)
{
    standin::State state = standin::DefaultScene();
    state.switches.dialogs = dialogs;
    return state;
}

// The reservations of the stand-in's state file, in the order of their IDs.
std::vector<standin::Reservation> Reservations(const Scene& scene)
{
    return scene.ReadState().reservations;
}

// Whether a time of the stand-in's state is the given minute, with no
// seconds, milliseconds or weekday.
bool AtMinute(const SYSTEMTIME& stored, const SYSTEMTIME& minute)
{
    return stored.wYear == minute.wYear && stored.wMonth == minute.wMonth && stored.wDay == minute.wDay &&
           stored.wHour == minute.wHour && stored.wMinute == minute.wMinute && stored.wSecond == 0 &&
           stored.wMilliseconds == 0 && stored.wDayOfWeek == 0;
}

// The preset table's last write; 0 when the key is missing.
ULONGLONG PresetTableWritten()
{
    HKEY hKey = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kPresetTableKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
    {
        return 0;
    }
    FILETIME ft = {};
    ::RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &ft);
    ::RegCloseKey(hKey);
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::wstring Quoted(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

// Answers every message box of the program from a thread of its own until it
// is stopped, keeping each box's text by the process that showed it. It stops
// when it goes out of scope too, however the test ends.
class MessageAnswerer
{
public:
    MessageAnswerer() : m_thread([this] { Run(); }) {}
    ~MessageAnswerer() { Stop(); }
    MessageAnswerer(const MessageAnswerer&) = delete;
    MessageAnswerer& operator=(const MessageAnswerer&) = delete;

    // Stops answering; what was shown until then.
    std::map<DWORD, std::vector<std::wstring>> Stop()
    {
        m_done = true;
        if (m_thread.joinable())
        {
            m_thread.join();
        }
        return m_shown;
    }

private:
    void Run()
    {
        std::set<HWND> seen;
        while (!m_done)
        {
            for (HWND hwnd : ui::FindWindows(kAppTitle))
            {
                if (ui::IsMessageBox(hwnd) && seen.insert(hwnd).second)
                {
                    DWORD processId = 0;
                    ::GetWindowThreadProcessId(hwnd, &processId);
                    m_shown[processId].push_back(ui::MessageBoxText(hwnd));
                    ui::PressButton(hwnd, IDOK);
                }
            }
            ::Sleep(20);
        }
    }

    std::atomic<bool> m_done{false};
    // The thread's alone until it is stopped.
    std::map<DWORD, std::vector<std::wstring>> m_shown;
    // Last: it starts once the members above are made.
    std::thread m_thread;
};

// How many of the stand-in's reservations carry each of the titles, and in
// reserved how many there are; one under another title fails the test.
std::vector<int> ReservationsByTitle(const Scene& scene, const std::vector<std::wstring>& titles, size_t& reserved)
{
    std::vector<int> counts(titles.size(), 0);
    reserved = 0;
    for (const standin::Reservation& reservation : Reservations(scene))
    {
        const auto title = std::find(titles.begin(), titles.end(), reservation.strTitle);
        if (title == titles.end())
        {
            ADD_FAILURE() << "a reservation of no file of this scene";
            continue;
        }
        ++counts[static_cast<size_t>(title - titles.begin())];
        ++reserved;
    }
    return counts;
}

// How long the later starts of a round took to end, those that ended, in
// order.
struct LaterStartTimes
{
    std::vector<ULONGLONG> took;
    int nEnded = 0;
    ULONGLONG Median() const { return took.empty() ? 0 : took[took.size() / 2]; }
    ULONGLONG Slowest() const { return took.empty() ? 0 : took.back(); }
};

// Starts a later copy for each of paths[1] to paths[starts], as a browser
// does, into later, and waits until they have ended, at most five seconds
// past boundMs.
LaterStartTimes StartLaterCopies(Scene& scene, const std::vector<std::wstring>& paths, int starts, ULONGLONG boundMs,
                                 std::vector<std::unique_ptr<ui::Process>>& later)
{
    std::vector<ULONGLONG> started;
    for (int i = 1; i <= starts; ++i)
    {
        later.push_back(std::make_unique<ui::Process>());
        started.push_back(::GetTickCount64());
        EXPECT_TRUE(scene.Start(*later.back(), Quoted(paths[static_cast<size_t>(i)])));
    }
    LaterStartTimes times;
    std::vector<bool> ended(later.size(), false);
    const ULONGLONG waitUntil = ::GetTickCount64() + boundMs + 5000;
    while (::GetTickCount64() < waitUntil && std::find(ended.begin(), ended.end(), false) != ended.end())
    {
        for (size_t i = 0; i < later.size(); ++i)
        {
            if (!ended[i] && later[i]->WaitForExit(0))
            {
                ended[i] = true;
                times.took.push_back(::GetTickCount64() - started[i]);
            }
        }
        ::Sleep(10);
    }
    times.nEnded = static_cast<int>(times.took.size());
    std::sort(times.took.begin(), times.took.end());
    return times;
}

// The variable with which the programs started wait this long for mAgicTV5's
// answer to a registration, not their full bound.
const wchar_t kRegistrationWaitVariable[] = L"YORVANE_REGISTRATION_WAIT_MS";

class ImportTest : public testing::Test
{
protected:
    ImportTest() : scene(Scene::StandIn::Present)
    {
        scene.RedirectDataFolder();
        scene.ForgetStation(kStation);
    }

    std::string Schedule() const { return scene.ReadFile(L"data\\ExSchedule.dat"); }

    // Starts Yorvane.exe with a new iEPG file, its path quoted.
    void Import(ui::Process& yorvane, const Programme& programme, const wchar_t* name = L"programme.tvpid")
    {
        ASSERT_TRUE(scene.Start(yorvane, Quoted(scene.WriteFile(name, Tvpid(programme)))));
    }

    // Imports it with a registration wait of half a second: for a
    // registration mAgicTV5 does not answer.
    void ImportWaitingBriefly(ui::Process& yorvane, const Programme& programme)
    {
        ScopedVariable wait(kRegistrationWaitVariable, L"500");
        Import(yorvane, programme);
    }

    // Answers the stand-in's "新規予約", which shows the programme's title.
    static void AnswerNewReservation(const std::wstring& title, int button)
    {
        HWND window = ui::WaitForWindow(kNewReservationTitle, kWindowTimeoutMs);
        ASSERT_NE(window, nullptr) << "no 新規予約 window";
        EXPECT_EQ(ui::ControlText(window, IDC_NEWRES_TITLE), title);
        EXPECT_TRUE(ui::PressButton(window, button));
        EXPECT_TRUE(ui::WaitForWindowGone(window, kWindowTimeoutMs));
    }

    // A reservation of the file's station made by a first import, confirmed.
    void ReserveFirst(const Programme& programme)
    {
        ui::Process yorvane;
        Import(yorvane, programme, L"first.tvpid");
        AnswerNewReservation(programme.title, IDOK);
        ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
        ASSERT_EQ(Reservations(scene).size(), 1u);
    }

    // Imports the same programme again under a new title and description:
    // the update dialog opens in the middle of the monitor where the user is
    // (the main dialog that owns it is not shown), showing the reservation as
    // stored.
    HWND OpenUpdateDialog(ui::Process& yorvane, Programme again)
    {
        again.title = L"新しい番組名";
        again.description = L"新しい説明です。";
        Import(yorvane, again, L"again.tvpid");
        HWND dialog = ui::WaitForWindow(kUpdateTitle, kWindowTimeoutMs);
        if (dialog)
        {
            EXPECT_TRUE(IsCentredOn(dialog, WorkAreaAtCursor()));
            EXPECT_EQ(ui::ControlText(dialog, IDC_STATION), kStation);
            EXPECT_EQ(ui::ControlText(dialog, IDC_CUR_TITLE), L"最初の番組名");
            EXPECT_EQ(ui::ControlText(dialog, IDC_NEW_TITLE), L"新しい番組名");
        }
        return dialog;
    }

    // Reservation 7 of the programme, stored in mAgicTV5 on input 0x0101
    // with its line in ExSchedule.dat: weekly on the start's weekday for a
    // year when weekdays is not 0, of the family's kind 20000 when highKind.
    // The preset table sends the station to that input. Returns the line.
    // `state` gives the inputs and switches.
    std::string Store(const Programme& p, standin::State state, unsigned weekdays, bool highKind)
    {
        standin::Reservation r = OnFirstInput(7, p.start, LocalIn(p.start, p.minutes), p.title);
        r.strDescription = p.description;
        if (weekdays)
        {
            // Byte 0 the weekdays, bytes 1 to 3 the last date.
            const SYSTEMTIME until = LocalIn(p.start, 365 * 24 * 60);
            r.dwContinue = weekdays | static_cast<DWORD>(until.wYear - 1970) << 8 |
                           static_cast<DWORD>(until.wMonth) << 16 | static_cast<DWORD>(until.wDay) << 24;
        }
        state.reservations.push_back(r);
        scene.WriteState(state);
        const std::string line =
            ScheduleLine(highKind ? 20007 : 7, 0x0101, weekdays ? WeeklyKey(weekdays, p.start) : DateKey(p.start));
        scene.WriteFile(L"data\\ExSchedule.dat", "\xEF\xBB\xBF"
                                                 "ExSchedule File(2.0.0) charset=UTF-8\r\n" +
                                                     line);
        EXPECT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, kStation, REG_DWORD, "\x01\x01\0\0", 4),
                  ERROR_SUCCESS);
        return line;
    }

    // The weekday bit of the programme's start.
    static unsigned WeekdayOf(const Programme& p) { return 1u << LocalIn(p.start, 0).wDayOfWeek; }

    // Answers the program's message box, which must begin with `text` and
    // name the file imported; returns the whole message.
    static std::wstring ExpectMessage(const wchar_t* text)
    {
        HWND box = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, ui::IsMessageBox);
        if (box == nullptr)
        {
            ADD_FAILURE() << "no message box titled Yorvane";
            return std::wstring();
        }
        const std::wstring message = ui::MessageBoxText(box);
        EXPECT_EQ(FirstParagraph(message), text);
        EXPECT_NE(message.find(L"\n\niEPGファイル："), std::wstring::npos) << testing::PrintToString(message);
        EXPECT_TRUE(ui::HasIcon(box));
        EXPECT_TRUE(ui::PressButton(box, IDOK));
        EXPECT_TRUE(ui::WaitForWindowGone(box, kWindowTimeoutMs));
        return message;
    }

    static Programme FirstProgramme()
    {
        Programme p;
        p.start = NowIn(120);
        p.title = L"最初の番組名";
        p.description = L"最初の説明です。";
        return p;
    }

    Scene scene;
};

// Cases that end in a message of the program and store nothing.
enum class Content
{
    Programme,    // the programme below
    Empty,        // an empty file
    Missing,      // a path where there is no file
    NotIepg,      // a text file of another kind
    NoLineEnd,    // the content type alone, without a line end
    WrongVersion, // the programme below, as a version 1 digital file
    WebPage,      // the TV guide's page, saved in place of its iEPG link
};

struct RefusedCase
{
    const char* name;
    Content content;
    int startIn;            // minutes from now
    int month;              // written in place of the start's month when not 0
    bool otherOnInput;      // a reservation of another station overlaps on input 0x0101
    const wchar_t* message; // the sentence the message begins with
    const wchar_t* detail;  // what the message says of the file, when it is about the file
};

// Names the case in test output in place of its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportRefusedTest : public ImportTest, public testing::WithParamInterface<RefusedCase>
{
};

const wchar_t kUnreadable[] = L"iEPGファイルを読み取れません。";

const wchar_t kNotIepg[] = L"iEPGファイルの形式ではないか、Yorvaneが読めない版のファイルです。";

const RefusedCase kRefusedCases[] = {
    {"PastProgramme", Content::Programme, -120, 0, false, kOver, nullptr},
    {"EmptyFile", Content::Empty, 120, 0, false, kUnreadable, L"ファイルが空です。"},
    {"MissingFile", Content::Missing, 120, 0, false, kUnreadable, L"ファイルが見つかりません。"},
    {"NotIepg", Content::NotIepg, 120, 0, false, kUnreadable, kNotIepg},
    {"NoLineEnd", Content::NoLineEnd, 120, 0, false, kUnreadable, kNotIepg},
    {"WrongVersion", Content::WrongVersion, 120, 0, false, kUnreadable, kNotIepg},
    {"WebPage", Content::WebPage, 120, 0, false, kUnreadable, L"このファイルはiEPGファイルではなく、Webページです。"},
    {"MonthThirteen", Content::Programme, 120, 13, false, L"iEPGファイルの番組日時を読み取れません。",
     L"ファイルの日付や時刻（year、month、date、start、endの行）がないか、正しくありません。"},
    {"Collision", Content::Programme, 120, 0, true, kCannotReserve, nullptr},
};

} // namespace

TEST_P(ImportRefusedTest, TellsWhyAndStoresNothing)
{
    const RefusedCase& c = GetParam();
    Programme programme;
    programme.start = NowIn(c.startIn);
    programme.month = c.month;

    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    if (c.otherOnInput)
    {
        // Starts 10 minutes into the file's programme, on the input that the
        // preset table gives the file's station.
        state.reservations.push_back(
            OnFirstInput(5, LocalIn(programme.start, 10), LocalIn(programme.start, 70), L"別の番組"));
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, kStation, REG_DWORD, "\x01\x01\0\0", 4),
                  ERROR_SUCCESS);
    }
    scene.WriteState(state);
    const size_t before = Reservations(scene).size();

    std::string bytes = Tvpid(programme);
    switch (c.content)
    {
    case Content::Empty:
        bytes.clear();
        break;
    case Content::NotIepg:
        bytes = Sjis(L"番組表のページです。\r\n") + bytes;
        break;
    case Content::NoLineEnd:
        bytes = bytes.substr(0, bytes.find("\r\n"));
        break;
    case Content::WrongVersion:
        bytes.replace(bytes.find("version: 2"), 10, "version: 1");
        break;
    case Content::WebPage:
        bytes = "\xEF\xBB\xBF\r\n<!DOCTYPE html>\r\n<html lang=\"ja\"><head><title>" + Utf8(L"番組表") +
                "</title></head><body>" + bytes + "</body></html>\r\n";
        break;
    default:
        break;
    }
    ui::Process yorvane;
    const std::wstring path =
        c.content == Content::Missing ? scene.Folder() + L"nowhere.tvpid" : scene.WriteFile(L"programme.tvpid", bytes);
    ASSERT_TRUE(scene.Start(yorvane, Quoted(path)));
    const std::wstring message = ExpectMessage(c.message);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "started with a file, the program did not close";

    // It names what it is about and ends with the file's path.
    const std::wstring file = L"\n\niEPGファイル：" + path;
    EXPECT_EQ(message.substr(message.size() - std::min(message.size(), file.size())), file);
    const std::wstring named =
        L"番組名：E2E番組\n日時：" + Period(programme.start, programme.minutes) + L"\n放送局：" + kStation;
    if (c.detail != nullptr)
    {
        EXPECT_NE(message.find(c.detail), std::wstring::npos) << testing::PrintToString(message);
    }
    else
    {
        EXPECT_NE(message.find(named), std::wstring::npos) << testing::PrintToString(message);
    }
    if (c.otherOnInput)
    {
        // The reservation in the way, by its title, times and input.
        const std::wstring other = L"\n・「別の番組」" + Period(LocalIn(programme.start, 10), 60) + L"、外部入力1";
        EXPECT_NE(message.find(other), std::wstring::npos) << testing::PrintToString(message);
    }

    EXPECT_EQ(Reservations(scene).size(), before);
    EXPECT_EQ(Schedule().find(Utf8(kStation)), std::string::npos);
    EXPECT_TRUE(ui::FindWindows(kNewReservationTitle).empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ImportRefusedTest, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(ImportTest, AConfirmedProgrammeIsReservedWithItsStationAndInput)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::User));
    Programme programme;
    programme.start = NowIn(120);

    // The table exists beforehand, so that its write time can only move
    // with the entry's write.
    HKEY hKey = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(HKEY_CURRENT_USER, kPresetTableKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
        ERROR_SUCCESS);
    ::RegCloseKey(hKey);
    const ULONGLONG untouched = PresetTableWritten();
    ASSERT_NE(untouched, 0u);
    ::Sleep(50);
    ui::Process yorvane;
    Import(yorvane, programme);
    AnswerNewReservation(programme.title, IDOK);
    ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "no message is due: the program closes";

    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, programme.title);
    EXPECT_EQ(reservations[0].channel.dwChannel, 0x0101u);
    EXPECT_TRUE(AtMinute(reservations[0].stStart, programme.start));
    const DWORD id = reservations[0].dwReserveID;
    EXPECT_NE(Schedule().find(ScheduleLine(static_cast<int>(id), 0x0101, DateKey(programme.start))), std::string::npos)
        << Schedule();
    EXPECT_EQ(PresetOf(kStation), 0x0101u);
    const ULONGLONG written = PresetTableWritten();
    EXPECT_NE(written, untouched) << "the table's write time does not show the entry's write";

    // A later programme of the same station goes to the same input: the
    // table's entry holds it already and is not written again.
    Programme later;
    later.start = NowIn(240);
    later.title = L"次の番組";
    ::Sleep(50);
    ui::Process second;
    Import(second, later, L"later.tvpid");
    AnswerNewReservation(later.title, IDOK);
    ASSERT_TRUE(second.WaitForExit(kExitTimeoutMs));
    ASSERT_EQ(Reservations(scene).size(), 2u);
    EXPECT_EQ(Reservations(scene)[1].channel.dwChannel, 0x0101u);
    EXPECT_EQ(PresetOf(kStation), 0x0101u);
    EXPECT_EQ(PresetTableWritten(), written) << "the entry was written again";
}

// Whether mAgicTV5 reports the cancel or not: nothing is stored, nothing said.
TEST_F(ImportTest, ACancelledProgrammeLeavesNothingAndSaysNothing)
{
    for (const bool reported : {true, false})
    {
        SCOPED_TRACE(reported ? "reported" : "not reported");
        standin::State state = TwoInputs(standin::DialogAnswer::User);
        if (!reported)
        {
            state.switches.registerCancel = {standin::Answer::None, 0};
        }
        scene.WriteState(state);
        Programme programme;
        programme.start = NowIn(120);

        ui::Process yorvane;
        ImportWaitingBriefly(yorvane, programme);
        AnswerNewReservation(programme.title, IDCANCEL);
        // A message box would keep the program open.
        EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "something was shown after the cancel";

        EXPECT_TRUE(Reservations(scene).empty());
        EXPECT_EQ(Schedule().find(Utf8(kStation)), std::string::npos);
        EXPECT_EQ(PresetOf(kStation), 0xFFFFFFFFu);
    }
}

// A browser may keep its downloads in folders whose path passes 260
// characters; such a file is handed over and read like any other.
TEST_F(ImportTest, AFileWhosePathPasses260CharactersIsReserved)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::User));
    Programme programme;
    programme.start = NowIn(120);
    // Outside the scene's folder, which the shell removes.
    const TempDir dir;
    const LongPathFile file(dir.path(), L"番組.tvpid", Tvpid(programme));
    ASSERT_GT(file.path().wstring().size(), 300u);

    ui::Process yorvane;
    ASSERT_TRUE(scene.Start(yorvane, Quoted(file.path().wstring())));
    AnswerNewReservation(programme.title, IDOK);
    ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "no message is due: the program closes";
    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, programme.title);
}

// mAgicTV5's preset lookup failing for a moment (busy) books on the first
// input, as for a station the table does not know, but records nothing: the
// station's own preset stays.
TEST_F(ImportTest, AFailedPresetLookupLeavesThePresetAlone)
{
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    state.switches.failing = {{"_TVP_GetExternalPreset@12", 9}};
    scene.WriteState(state);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, kStation, REG_DWORD, "\x02\x01\0\0", 4),
              ERROR_SUCCESS);
    Programme programme;
    programme.start = NowIn(120);

    ui::Process yorvane;
    Import(yorvane, programme);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "something was shown";
    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].channel.dwChannel, 0x0101u);
    EXPECT_EQ(PresetOf(kStation), 0x0102u);
}

// A schedule file the program cannot read (here a second byte-order mark
// before the header) is not rewritten, nor one that another program holds
// past every try to replace it: the reservation is made, the file stays byte
// for byte, and the user is told.
TEST_F(ImportTest, AScheduleFileThatCannotBeReadOrReplacedIsLeftAloneAndTheUserIsTold)
{
    struct Case
    {
        const char* name;
        std::string schedule;
        bool held; // open in another program without delete sharing
        const wchar_t* message;
    };
    const std::string line = "0003,0257,2009/04/05_21:00,\"他の局\"\r\n";
    const Case cases[] = {
        {"unreadable",
         "\xEF\xBB\xBF\xEF\xBB\xBF"
         "ExSchedule File(2.0.0) charset=UTF-8\r\n" +
             line,
         false,
         L"mAgicTV5の予約は済みましたが、ExSchedule.datを読み取れないため、"
         L"このファイルは書き換えずにそのままにしました。"},
        {"held",
         "\xEF\xBB\xBF"
         "ExSchedule File(2.0.0) charset=UTF-8\r\n" +
             line,
         true,
         L"mAgicTV5の予約は済みましたが、ExSchedule.datを書き換えられませんでした。"
         L"ほかのプログラムがこのファイルを開いていないか確認してください。"},
    };
    int count = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scene.WriteState(TwoInputs(standin::DialogAnswer::User));
        const std::wstring path = scene.WriteFile(L"data\\ExSchedule.dat", c.schedule);
        HANDLE held = c.held ? ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
        ASSERT_EQ(held != INVALID_HANDLE_VALUE, c.held);
        Programme programme;
        programme.start = NowIn(120 + 60 * count++);

        ui::Process yorvane;
        Import(yorvane, programme);
        AnswerNewReservation(programme.title, IDOK);
        ExpectMessage(c.message);
        EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "the program did not close";
        if (held != INVALID_HANDLE_VALUE)
        {
            ::CloseHandle(held);
        }

        EXPECT_EQ(Reservations(scene).size(), 1u);
        EXPECT_EQ(Schedule(), c.schedule);
    }
}

TEST_F(ImportTest, UpdateWithOkWritesTheEditedTitleAndTheFilesDescription)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::User));
    const Programme first = FirstProgramme();
    ReserveFirst(first);

    ui::Process yorvane;
    HWND dialog = OpenUpdateDialog(yorvane, first);
    ASSERT_NE(dialog, nullptr) << "no update dialog";
    EXPECT_TRUE(ui::SetEditText(dialog, IDC_NEW_TITLE, L"編集した番組名"));
    EXPECT_TRUE(ui::PressButton(dialog, IDOK));
    ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));

    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u) << "a second reservation was made";
    EXPECT_EQ(reservations[0].strTitle, L"編集した番組名");
    EXPECT_EQ(reservations[0].strDescription, L"新しい説明です。");
    EXPECT_EQ(reservations[0].channel.dwChannel, 0x0101u);
}

TEST_F(ImportTest, UpdateCancelledChangesNothing)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::User));
    const Programme first = FirstProgramme();
    ReserveFirst(first);
    const std::string state = scene.ReadFile(L"standin\\state.txt");
    const std::string schedule = Schedule();
    const ULONGLONG written = PresetTableWritten();

    ui::Process yorvane;
    HWND dialog = OpenUpdateDialog(yorvane, first);
    ASSERT_NE(dialog, nullptr) << "no update dialog";
    EXPECT_TRUE(ui::SetEditText(dialog, IDC_NEW_TITLE, L"編集した番組名"));
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));

    EXPECT_EQ(scene.ReadFile(L"standin\\state.txt"), state);
    EXPECT_EQ(Schedule(), schedule);
    EXPECT_EQ(PresetTableWritten(), written);
    EXPECT_EQ(PresetOf(kStation), 0x0101u);
}

TEST_F(ImportTest, UpdateThroughTheChangeWindowOnAnotherInputRewritesThePreset)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::User));
    const Programme first = FirstProgramme();
    ReserveFirst(first);
    ASSERT_EQ(PresetOf(kStation), 0x0101u);

    ui::Process yorvane;
    HWND dialog = OpenUpdateDialog(yorvane, first);
    ASSERT_NE(dialog, nullptr) << "no update dialog";
    EXPECT_TRUE(ui::PressButton(dialog, IDC_OPEN_MODIFY));

    HWND modify = ui::WaitForWindow(kModifyTitle, kWindowTimeoutMs);
    ASSERT_NE(modify, nullptr) << "no 予約変更 window";
    HWND input = ::GetDlgItem(modify, IDC_MODRES_INPUT);
    ASSERT_NE(input, nullptr);
    // The second usable input, chosen as a user's click chooses it.
    ::SendMessageW(input, CB_SETCURSEL, 1, 0);
    ::SendMessageW(modify, WM_COMMAND, MAKEWPARAM(IDC_MODRES_INPUT, CBN_SELCHANGE), reinterpret_cast<LPARAM>(input));
    EXPECT_EQ(ui::ControlText(modify, IDC_MODRES_INPUT), L"外部入力2 (0x0102)");
    EXPECT_TRUE(ui::PressButton(modify, IDOK));
    ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));

    EXPECT_EQ(PresetOf(kStation), 0x0102u);
    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].channel.dwChannel, 0x0102u);
    EXPECT_EQ(reservations[0].strTitle, L"新しい番組名");
}

// The running copy takes the file, answers at once and imports after the
// message has returned: the later start ends while mAgicTV5's window is still
// open, and mAgicTV5 (which, like a COM client, refuses calls made inside
// another process's sent message) is called outside it.
TEST_F(ImportTest, AFileHandedOverToTheShownDialogIsImportedAndTheDialogStays)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::User));
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);

    Programme programme;
    programme.start = NowIn(120);
    ui::Process second;
    Import(second, programme);
    HWND window = ui::WaitForWindow(kNewReservationTitle, kWindowTimeoutMs);
    ASSERT_NE(window, nullptr) << "no 新規予約 window";
    EXPECT_TRUE(second.WaitForExit(kExitTimeoutMs)) << "the later start waits for the import";
    EXPECT_TRUE(::IsWindow(window));
    AnswerNewReservation(programme.title, IDOK);

    // The running copy finishes the import on its own time: the preset
    // table's entry comes last.
    const ULONGLONG deadline = ::GetTickCount64() + kWindowTimeoutMs;
    while (PresetOf(kStation) != 0x0101u && ::GetTickCount64() < deadline)
    {
        ::Sleep(50);
    }
    EXPECT_EQ(PresetOf(kStation), 0x0101u);
    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, programme.title);

    EXPECT_FALSE(first.WaitForExit(200));
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

TEST_F(ImportTest, AFileHandedOverDuringAnImportWaitsForIt)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::User));
    Programme programme;
    programme.start = NowIn(120);
    ui::Process first;
    Import(first, programme);
    HWND window = ui::WaitForWindow(kNewReservationTitle, kWindowTimeoutMs);
    ASSERT_NE(window, nullptr) << "no 新規予約 window";

    // The later start hands its file over and ends at once; the running
    // import is not disturbed.
    Programme past;
    past.start = NowIn(-120);
    ui::Process second;
    Import(second, past, L"past.tvpid");
    EXPECT_TRUE(second.WaitForExit(kExitTimeoutMs)) << "the later start waited for the running import";
    EXPECT_TRUE(::IsWindow(window));
    for (HWND hwnd : ui::FindWindows(kAppTitle))
    {
        EXPECT_FALSE(ui::IsMessageBox(hwnd)) << "the handed-over file was imported inside the running import";
    }

    EXPECT_TRUE(ui::PressButton(window, IDOK));
    HWND box = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, ui::IsMessageBox);
    ASSERT_NE(box, nullptr) << "the queued file was not imported";
    EXPECT_EQ(FirstParagraph(ui::MessageBoxText(box)), kOver);
    EXPECT_TRUE(ui::PressButton(box, IDOK));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));

    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, programme.title);
    EXPECT_EQ(PresetOf(kStation), 0x0101u);
}

TEST_F(ImportTest, UpdateWithOkKeepsTheRepeatAndKindTheFileDoesNotCarry)
{
    for (const bool weekly : {true, false})
    {
        SCOPED_TRACE(weekly ? "weekly" : "one-off of kind 20000");
        const Programme first = FirstProgramme();
        const unsigned weekdays = weekly ? WeekdayOf(first) : 0;
        const std::string line = Store(first, TwoInputs(standin::DialogAnswer::User), weekdays, !weekly);
        // The last date of the repeat: bytes 1 to 3 of dwContinue.
        const DWORD until = weekly ? Reservations(scene).at(0).dwContinue >> 8 : 0;

        ui::Process yorvane;
        HWND dialog = OpenUpdateDialog(yorvane, first);
        ASSERT_NE(dialog, nullptr) << "no update dialog";
        EXPECT_TRUE(ui::PressButton(dialog, IDOK));
        ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "something was shown after OK";

        const auto reservations = Reservations(scene);
        ASSERT_EQ(reservations.size(), 1u);
        EXPECT_EQ(reservations[0].strTitle, L"新しい番組名");
        EXPECT_EQ(reservations[0].strDescription, L"新しい説明です。");
        EXPECT_EQ(reservations[0].dwContinue & 0xFF, weekdays);
        if (weekly)
        {
            EXPECT_EQ(reservations[0].dwContinue >> 8, until);
        }
        // The line keeps its kind and key.
        EXPECT_NE(Schedule().find(line), std::string::npos) << Schedule();
    }
}

TEST_F(ImportTest, AnImpossibleDateFromMagicTvStopsNeitherTheUpdateNorAQueuedFile)
{
    const Programme first = FirstProgramme();
    Store(first, TwoInputs(standin::DialogAnswer::User), WeekdayOf(first), false);

    ui::Process yorvane;
    HWND dialog = OpenUpdateDialog(yorvane, first);
    ASSERT_NE(dialog, nullptr) << "no update dialog";

    // A file handed over meanwhile waits for the running import.
    Programme past;
    past.start = NowIn(-120);
    ui::Process second;
    Import(second, past, L"past.tvpid");
    EXPECT_TRUE(second.WaitForExit(kExitTimeoutMs)) << "the later start was not taken";

    // mAgicTV5 now holds a last date the calendar refuses (month 13): the
    // update changes the reservation it found, by its ID, all the same.
    standin::State impossible = scene.ReadState();
    ASSERT_EQ(impossible.reservations.size(), 1u);
    DWORD& dwContinue = impossible.reservations[0].dwContinue;
    dwContinue = (dwContinue & 0xFF00FFFFu) | 13u << 16; // byte 2: the month
    scene.WriteState(impossible);

    EXPECT_TRUE(ui::PressButton(dialog, IDOK));
    // The queued file is imported next.
    ExpectMessage(kOver);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "started with a file, the program did not close";
    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].strTitle, L"新しい番組名");
}

// A reservation of mAgicTV5's whose dates the calendar refuses has no time
// to collide with: a programme is decided on the others.
TEST_F(ImportTest, AReservationWithImpossibleDatesDoesNotBlockImports)
{
    Programme programme;
    programme.start = NowIn(120);
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    standin::Reservation odd =
        OnFirstInput(3, LocalIn(programme.start, 0), LocalIn(programme.start, 30), L"奇妙な日付");
    odd.stStart.wMonth = 13;
    odd.stEnd.wMonth = 13;
    state.reservations.push_back(odd);
    state.dwNextID = 4;
    scene.WriteState(state);

    ui::Process yorvane;
    Import(yorvane, programme);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "something was shown";
    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 2u);
    EXPECT_EQ(reservations[1].strTitle, programme.title);
    EXPECT_NE(Schedule().find(ScheduleLine(4, 0x0101, DateKey(programme.start))), std::string::npos) << Schedule();
}

// A list that cannot be trusted (here one that never ends: its Next call
// gives the same reservation again) cannot tell that the programme is free:
// the import is refused with a word, nothing is asked.
TEST_F(ImportTest, AListThatCannotBeTrustedRefusesTheImport)
{
    Programme programme;
    programme.start = NowIn(120);
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    // The first one listed is elsewhere; the second one, never listed, sits
    // on the programme's input at its time.
    state.reservations.push_back(
        OnFirstInput(4, LocalIn(programme.start, 300), LocalIn(programme.start, 330), L"後の番組"));
    state.reservations.push_back(OnFirstInput(5, programme.start, LocalIn(programme.start, 30), L"同じ時間"));
    state.switches.bRepeatNextReservation = true;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, kStation, REG_DWORD, "\x01\x01\0\0", 4),
              ERROR_SUCCESS);
    scene.WriteState(state);

    ui::Process yorvane;
    Import(yorvane, programme);
    ExpectMessage(kNotListed);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(Reservations(scene).size(), 2u);
    EXPECT_EQ(Schedule().find(Utf8(kStation)), std::string::npos);
}

// mAgicTV5 ends its list with any answer but 0, and answers a busy call the
// same way: an import gives the same verdict whatever that answer is. One
// start with five files: one that is over, one that collides, one reserved
// once and one reserved weekly already (each opens the update dialog), and a
// free one, which is reserved.
TEST_F(ImportTest, VerdictsAreTheSameWhateverAnswerEndsMagicTvsList)
{
    const std::wstring kOnce = L"一回の予約";
    const std::wstring kWeekly = L"毎週の予約";
    for (const DWORD dwEnd : {1u, 2u, 0xFFFFFFFFu, 0x80004005u})
    {
        SCOPED_TRACE("list end " + std::to_string(dwEnd));
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, kStation);
        Programme past, collides, once, weekly, free;
        past.start = NowIn(-120);
        once.start = NowIn(120);
        once.title = kOnce;
        collides.start = NowIn(180);
        weekly.start = NowIn(240);
        weekly.title = kWeekly;
        free.start = NowIn(360);
        free.title = L"空き番組";

        standin::State state = TwoInputs(standin::DialogAnswer::Ok);
        state.switches.dwListEnd = dwEnd;
        state.reservations.push_back(
            OnFirstInput(5, LocalIn(collides.start, 10), LocalIn(collides.start, 70), L"別局"));
        state.reservations.push_back(OnFirstInput(7, once.start, LocalIn(once.start, 30), kOnce));
        standin::Reservation repeat = OnFirstInput(8, weekly.start, LocalIn(weekly.start, 30), kWeekly);
        const SYSTEMTIME until = LocalIn(weekly.start, 365 * 24 * 60);
        const unsigned weekdays = WeekdayOf(weekly);
        repeat.dwContinue = weekdays | static_cast<DWORD>(until.wYear - 1970) << 8 |
                            static_cast<DWORD>(until.wMonth) << 16 | static_cast<DWORD>(until.wDay) << 24;
        state.reservations.push_back(repeat);
        state.dwNextID = 9;
        scene.WriteState(state);
        scene.WriteFile(L"data\\ExSchedule.dat", "\xEF\xBB\xBF"
                                                 "ExSchedule File(2.0.0) charset=UTF-8\r\n" +
                                                     ScheduleLine(7, 0x0101, DateKey(once.start)) +
                                                     ScheduleLine(8, 0x0101, WeeklyKey(weekdays, weekly.start)));

        std::wstring commandLine;
        int n = 0;
        for (const Programme* p : {&past, &collides, &once, &weekly, &free})
        {
            const std::wstring path = scene.WriteFile(L"verdict" + std::to_wstring(++n) + L".tvpid", Tvpid(*p));
            commandLine += (n == 1 ? L"" : L" ") + Quoted(path);
        }
        ui::Process yorvane;
        ASSERT_TRUE(scene.Start(yorvane, commandLine));
        std::vector<std::wstring> shown;
        ASSERT_TRUE(AnswerUntilExit(yorvane, {IDCANCEL}, shown)) << "the imports did not end";
        EXPECT_EQ(shown, (std::vector<std::wstring>{kOver, kCannotReserve, L"更新: " + kOnce, L"更新: " + kWeekly}));
        const auto reservations = Reservations(scene);
        ASSERT_EQ(reservations.size(), 4u);
        EXPECT_EQ(reservations.back().strTitle, free.title);
        EXPECT_EQ(reservations.back().channel.dwChannel, 0x0101u);
        EXPECT_NE(Schedule().find(ScheduleLine(9, 0x0101, DateKey(free.start))), std::string::npos) << Schedule();
        EXPECT_NE(Schedule().find(ScheduleLine(8, 0x0101, WeeklyKey(weekdays, weekly.start))), std::string::npos)
            << Schedule();
        EXPECT_EQ(PresetOf(kStation), 0x0101u);
    }
}

// The user changed input, start and title in mAgicTV5's window: the
// reservation is recorded as stored, and the station's next file goes to the
// input it was made on.
TEST_F(ImportTest, AReservationTheUserChangedInMagicTvIsRecordedAsStored)
{
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    state.switches.dwEditInput = 0x0102;
    state.switches.nEditShift = 10;
    state.switches.strEditTitle = L"利用者の題";
    scene.WriteState(state);
    Programme programme;
    programme.start = NowIn(120);

    ui::Process yorvane;
    Import(yorvane, programme);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "something was shown";
    const auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_EQ(reservations[0].channel.dwChannel, 0x0102u);
    EXPECT_EQ(reservations[0].strTitle, L"利用者の題");
    const SYSTEMTIME stored = LocalIn(programme.start, 10);
    EXPECT_TRUE(AtMinute(reservations[0].stStart, stored));
    EXPECT_NE(Schedule().find(ScheduleLine(static_cast<int>(reservations[0].dwReserveID), 0x0102, DateKey(stored))),
              std::string::npos)
        << Schedule();
    EXPECT_EQ(PresetOf(kStation), 0x0102u);
}

// mAgicTV5 neither answers the registration nor lists a reservation for the
// programme (the user moved and retitled it beyond recognition): the user is
// told that it was not confirmed, never left without a word.
TEST_F(ImportTest, ARegistrationMagicTvDoesNotConfirmIsTold)
{
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    state.switches.registerOk = {standin::Answer::None, 0};
    state.switches.nEditShift = 180;
    state.switches.strEditTitle = L"別の番組";
    scene.WriteState(state);
    Programme programme;
    programme.start = NowIn(120);

    ui::Process yorvane;
    ImportWaitingBriefly(yorvane, programme);
    ExpectMessage(kUnconfirmed);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(Schedule().find(Utf8(kStation)), std::string::npos);
}

// A reservation that mAgicTV5 stored with a date the calendar refuses cannot
// be read back; it exists all the same, and the user is told so.
TEST_F(ImportTest, AReservationMadeButNotReadableIsToldAsMade)
{
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    state.switches.bEditMonth = 13;
    scene.WriteState(state);
    Programme programme;
    programme.start = NowIn(120);

    ui::Process yorvane;
    Import(yorvane, programme);
    ExpectMessage(kMadeUnreadable);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    ASSERT_EQ(Reservations(scene).size(), 1u);
}

// Without a list of mAgicTV5's inputs that two walks agree on, no input is
// known to book on: the user is told, and nothing is asked or recorded.
TEST_F(ImportTest, InputsThatCannotBeReadBookNothingAndTheUserIsTold)
{
    for (const char* entry : {"_TVP_GetFirstExternalInfo@12", "_TVP_GetNextExternalInfo@12"})
    {
        SCOPED_TRACE(entry);
        standin::State state = TwoInputs(standin::DialogAnswer::Ok);
        state.switches.bCallLog = true;
        state.switches.failing = {{entry, 18}};
        scene.WriteState(state);
        scene.WriteFile(L"standin\\calls.log", "");
        Programme programme;
        programme.start = NowIn(120);

        ui::Process yorvane;
        Import(yorvane, programme);
        ExpectMessage(kInputsUnread);
        EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
        EXPECT_TRUE(Reservations(scene).empty());
        EXPECT_EQ(scene.ReadFile(L"standin\\calls.log").find("_TVM_SetReservation@12"), std::string::npos);
        EXPECT_EQ(PresetOf(kStation), 0xFFFFFFFFu);
    }
}

// mAgicTV5 lists the new reservation only after its read-back gave up: it is
// recorded as asked, with no preset (its input is unseen), and the same file
// imported again finds it reserved.
TEST_F(ImportTest, AReservationRecordedAsAskedRecordsNoPresetAndIsFoundNextTime)
{
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    state.switches.dwListingDelay = 6000;
    scene.WriteState(state);
    Programme programme;
    programme.start = NowIn(120);
    programme.title = L"最初の番組名";

    ui::Process yorvane;
    Import(yorvane, programme);
    ExpectMessage(kMadeUnreadable);
    ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
    auto reservations = Reservations(scene);
    ASSERT_EQ(reservations.size(), 1u);
    EXPECT_NE(
        Schedule().find(ScheduleLine(static_cast<int>(reservations[0].dwReserveID), 0x0101, DateKey(programme.start))),
        std::string::npos)
        << Schedule();
    EXPECT_EQ(PresetOf(kStation), 0xFFFFFFFFu);

    // Listed by now.
    state = scene.ReadState();
    state.switches.dwListingDelay = 0;
    state.reservations[0].dwHiddenUntil = 0;
    scene.WriteState(state);
    ui::Process again;
    HWND dialog = OpenUpdateDialog(again, programme);
    ASSERT_NE(dialog, nullptr) << "the reservation was not found";
    ui::PressButton(dialog, IDCANCEL);
    EXPECT_TRUE(again.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(Reservations(scene).size(), 1u);
}

// An import walks mAgicTV5's reservation list no more often than its verdict
// needs, each walk a First call and its Next calls: at 300 reservations a
// free programme is listed, registered on that list, read back and swept; a
// collision is listed; a programme that is over is not listed at all.
TEST_F(ImportTest, AnImportWalksTheListNoMoreThanItsVerdictNeeds)
{
    struct Case
    {
        const char* name;
        int startIn;    // minutes from now
        bool collision; // a reservation of another station overlaps on its input
        size_t walks;   // at most
        const wchar_t* message;
    };
    const Case cases[] = {
        {"free", 120, false, 5, nullptr},
        {"collision", 120, true, 2, kCannotReserve},
        {"over", -120, false, 0, kOver},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Programme programme;
        programme.start = NowIn(c.startIn);
        standin::State state = TwoInputs(standin::DialogAnswer::Ok);
        state.switches.bCallLog = true;
        // 300 reservations on the second input, an hour apart from tomorrow.
        SYSTEMTIME tomorrow = NowIn(24 * 60);
        for (DWORD id = 1; id <= 300; ++id)
        {
            standin::Reservation r = OnFirstInput(id, LocalIn(tomorrow, static_cast<int>(id) * 60),
                                                  LocalIn(tomorrow, static_cast<int>(id) * 60 + 30), L"他局の番組");
            r.channel = state.inputs[1].channel;
            state.reservations.push_back(r);
        }
        if (c.collision)
        {
            state.reservations.push_back(
                OnFirstInput(301, LocalIn(programme.start, 10), LocalIn(programme.start, 70), L"別の番組"));
        }
        state.dwNextID = 400;
        scene.WriteState(state);
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, kStation, REG_DWORD, "\x01\x01\0\0", 4),
                  ERROR_SUCCESS);
        // One of them with its line: the sweep after the registration walks
        // the list to keep it.
        scene.WriteFile(L"data\\ExSchedule.dat", "\xEF\xBB\xBF"
                                                 "ExSchedule File(2.0.0) charset=UTF-8\r\n" +
                                                     ScheduleLine(1, 0x0102, DateKey(state.reservations[0].stStart)));
        scene.WriteFile(L"standin\\calls.log", "");

        ui::Process yorvane;
        Import(yorvane, programme);
        if (c.message != nullptr)
        {
            ExpectMessage(c.message);
        }
        ASSERT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
        const std::string calls = scene.ReadFile(L"standin\\calls.log");
        size_t walks = 0;
        for (size_t at = calls.find("_TVM_GetFirstReservation@12"); at != std::string::npos;
             at = calls.find("_TVM_GetFirstReservation@12", at + 1))
        {
            ++walks;
        }
        EXPECT_LE(walks, c.walks);
        EXPECT_EQ(Reservations(scene).size(), state.reservations.size() + (c.message == nullptr ? 1 : 0));
        std::printf("%s: %u walks, %u calls logged\n", c.name, static_cast<unsigned>(walks),
                    static_cast<unsigned>(std::count(calls.begin(), calls.end(), '\n')));
    }
}

namespace
{

// An update that mAgicTV5 does not carry out, and whether the user is told.
struct UpdateRefusedCase
{
    const char* name;
    standin::DialogAnswer dialogs; // how the stand-in's windows are answered
    const char* failing;           // an entry point that answers 7, or null
    bool gone;                     // the reservation is deleted while the update dialog is up
    int button;                    // pressed in the update dialog
    bool told;                     // "mAgicTV5の予約を変更できませんでした。" is shown
};

void PrintTo(const UpdateRefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportUpdateRefusedTest : public ImportTest, public testing::WithParamInterface<UpdateRefusedCase>
{
};

const UpdateRefusedCase kUpdateRefusedCases[] = {
    {"ChangeRefused", standin::DialogAnswer::User, "_TVM_ModifyReservation@12", false, IDOK, true},
    {"GoneBeforeOk", standin::DialogAnswer::User, nullptr, true, IDOK, true},
    {"GoneBeforeTheChangeWindow", standin::DialogAnswer::User, nullptr, true, IDC_OPEN_MODIFY, true},
    {"ChangeWindowCancelled", standin::DialogAnswer::Cancel, nullptr, false, IDC_OPEN_MODIFY, false},
};

} // namespace

TEST_P(ImportUpdateRefusedTest, TellsTheUserUnlessTheyCancelled)
{
    const UpdateRefusedCase& c = GetParam();
    const Programme first = FirstProgramme();
    standin::State state = TwoInputs(c.dialogs);
    state.switches.bCallLog = true;
    if (c.failing != nullptr)
    {
        state.switches.failing = {{c.failing, 7}};
    }
    Store(first, state, 0, false);

    ui::Process yorvane;
    HWND dialog = OpenUpdateDialog(yorvane, first);
    ASSERT_NE(dialog, nullptr) << "no update dialog";
    if (c.gone)
    {
        scene.WriteState(state);
    }
    const std::string before = scene.ReadFile(L"standin\\state.txt");
    const std::string schedule = Schedule();

    EXPECT_TRUE(ui::PressButton(dialog, c.button));
    if (c.told)
    {
        ExpectMessage(kNotChanged);
    }
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "the program did not close";

    EXPECT_EQ(scene.ReadFile(L"standin\\state.txt"), before);
    EXPECT_EQ(Schedule(), schedule);
    EXPECT_EQ(PresetOf(kStation), 0x0101u);
    // A reservation that is gone is not asked for under ID 0.
    if (c.gone)
    {
        const std::string calls = scene.ReadFile(L"standin\\calls.log");
        EXPECT_EQ(calls.find("Modify"), std::string::npos) << calls;
    }
}

INSTANTIATE_TEST_SUITE_P(Updates, ImportUpdateRefusedTest, testing::ValuesIn(kUpdateRefusedCases),
                         [](const testing::TestParamInfo<UpdateRefusedCase>& info)
                         { return std::string(info.param.name); });

TEST_F(ImportTest, StartsAtOnceMakeOneRunningCopyAndEveryReservation)
{
    // Five here; YORVANE_SIMULTANEOUS_STARTS asks for more in a longer run.
    int count = 5;
    if (const char* starts = std::getenv("YORVANE_SIMULTANEOUS_STARTS"))
    {
        count = std::max(2, std::atoi(starts));
    }
    scene.WriteState(TwoInputs(standin::DialogAnswer::Ok));

    // One station, a programme an hour apart for each start.
    std::vector<std::wstring> paths;
    std::set<std::string> titles;
    for (int i = 0; i < count; ++i)
    {
        Programme programme;
        programme.start = NowIn(120 + 60 * i);
        programme.title = L"同時起動" + std::to_wstring(i + 1);
        titles.insert(Utf8(programme.title));
        paths.push_back(scene.WriteFile(L"start" + std::to_wstring(i) + L".tvpid", Tvpid(programme)));
    }

    // Watches the windows titled Yorvane while the starts run: main dialogs
    // (at most one at any time) and message boxes (none is due).
    std::atomic<bool> done{false};
    std::atomic<size_t> mostDialogs{0};
    std::atomic<int> boxes{0};
    std::thread watcher(
        [&]
        {
            while (!done)
            {
                size_t dialogs = 0;
                for (HWND hwnd : ui::FindWindows(kAppTitle))
                {
                    if (ui::IsMessageBox(hwnd))
                    {
                        ++boxes;
                    }
                    else
                    {
                        ++dialogs;
                    }
                }
                mostDialogs = std::max(mostDialogs.load(), dialogs);
                ::Sleep(5);
            }
        });

    std::vector<std::unique_ptr<ui::Process>> starts;
    for (const std::wstring& path : paths)
    {
        starts.push_back(std::make_unique<ui::Process>());
        EXPECT_TRUE(scene.Start(*starts.back(), Quoted(path)));
    }
    const ULONGLONG deadline = ::GetTickCount64() + kExitTimeoutMs + 3000u * static_cast<unsigned>(count);
    int ended = 0;
    for (auto& start : starts)
    {
        const ULONGLONG now = ::GetTickCount64();
        if (start->WaitForExit(now < deadline ? static_cast<DWORD>(deadline - now) : 0))
        {
            ++ended;
        }
    }
    done = true;
    watcher.join();

    EXPECT_EQ(ended, count) << "starts still running";
    EXPECT_EQ(mostDialogs.load(), 1u) << "more than one main dialog at a time (or none seen)";
    EXPECT_EQ(boxes.load(), 0) << "a message was shown";

    const auto reservations = Reservations(scene);
    std::set<std::string> reserved;
    for (const standin::Reservation& reservation : reservations)
    {
        reserved.insert(Utf8(reservation.strTitle));
        const std::string line =
            ScheduleLine(static_cast<int>(reservation.dwReserveID), 0x0101, DateKey(reservation.stStart));
        EXPECT_NE(Schedule().find(line), std::string::npos) << line;
    }
    EXPECT_EQ(reservations.size(), static_cast<size_t>(count));
    EXPECT_EQ(reserved, titles);
    const std::string schedule = Schedule();
    EXPECT_EQ(static_cast<int>(std::count(schedule.begin(), schedule.end(), '\n')), count + 1) << schedule;
}

namespace
{

// Local minutes since 1601 of a stand-in time; 0 for no date.
LONGLONG MinutesOf(const SYSTEMTIME& st)
{
    FILETIME ft;
    if (!::SystemTimeToFileTime(&st, &ft))
    {
        return 0;
    }
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) / 600000000ULL);
}

SYSTEMTIME FromMinutes(LONGLONG minutes)
{
    const ULONGLONG t = static_cast<ULONGLONG>(minutes) * 600000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(t);
    ft.dwHighDateTime = static_cast<DWORD>(t >> 32);
    SYSTEMTIME st;
    ::FileTimeToSystemTime(&ft, &st);
    return st;
}

struct Span
{
    LONGLONG start;
    LONGLONG end;
};

// Every time a reservation records from `from` on, in minutes: a weekly one
// on each of its weekdays from its stored date up to (not on) its last date.
std::vector<Span> Occurrences(const standin::Reservation& r, LONGLONG from, LONGLONG to)
{
    const LONGLONG start = MinutesOf(r.stStart);
    const LONGLONG length = MinutesOf(r.stEnd) - start;
    std::vector<Span> spans;
    const DWORD weekdays = r.dwContinue & 0x7F;
    if (weekdays == 0)
    {
        spans.push_back({start, start + length});
        return spans;
    }
    SYSTEMTIME last = {};
    last.wYear = static_cast<WORD>(1970 + (r.dwContinue >> 8 & 0xFF));
    last.wMonth = static_cast<WORD>(r.dwContinue >> 16 & 0xFF);
    last.wDay = static_cast<WORD>(r.dwContinue >> 24);
    const LONGLONG until = std::min(MinutesOf(last), to);
    for (LONGLONG s = start; s < until; s += 24 * 60)
    {
        if (s + length >= from && (weekdays >> FromMinutes(s).wDayOfWeek & 1) != 0)
        {
            spans.push_back({s, s + length});
        }
    }
    return spans;
}

bool Overlap(const Span& a, const Span& b)
{
    return a.start < b.end && b.start < a.end;
}

// Whether ExSchedule.dat holds a line for the reservation's input and key.
bool HasLine(const std::string& schedule, const standin::Reservation& r)
{
    const std::string key = (r.dwContinue & 0xFF) != 0 ? WeeklyKey(r.dwContinue & 0xFF, r.stStart) : DateKey(r.stStart);
    char column[32];
    std::snprintf(column, sizeof column, ",%04d,", static_cast<int>(r.channel.dwChannel));
    return schedule.find(column + key + ",\"") != std::string::npos;
}

std::string Text(const standin::Reservation& r)
{
    standin::State one;
    one.reservations.push_back(r);
    return standin::FormatState(one);
}

} // namespace

// Imports one after another against a mAgicTV5 that ends its lists with an
// answer drawn for each import (1, 2, 0xFFFFFFFF, 0x80004005, ...), is busy
// one listing call in 5, 20 or 50 with that same answer (reservations and
// inputs alike), fails one preset lookup in 3 or 10, may number its
// reservations by place in start order, may list a new reservation only
// after 0.3, 1.5 or 3 seconds, notifies on time, late, never, after another
// code that comes while the list is read, or after the late answer of the
// registration before, has the user edit one registration in five and cancel
// one in eight, and holds weekly reservations. After every import: every
// reservation that had a schedule line keeps it, nothing but the one
// reservation the import was about changed, the import ended in a
// reservation, a message or a cancel, and a preset recorded is the input its
// reservation holds. A reservation that overlaps another on its input may come only of
// an import whose walks a busy answer cut short alike: no answer of
// mAgicTV5's tells such walks from a shorter list; those are counted.
// YORVANE_PROOF_IMPORTS asks for a longer run (and prints its counts),
// YORVANE_PROOF_SEED for other draws. YORVANE_PROOF_BUSY=0 makes mAgicTV5
// never busy: then every free programme must be reserved and nothing refused;
// YORVANE_PROOF_END fixes the end answer.
TEST_F(ImportTest, ImportsAgainstABusyEditingMagicTvKeepTheirPromises)
{
    const auto setting = [](const char* name, unsigned long fallback)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? std::strtoul(value, nullptr, 0) : fallback;
    };
    const int count = std::max(1, static_cast<int>(setting("YORVANE_PROOF_IMPORTS", 6)));
    const bool busy = setting("YORVANE_PROOF_BUSY", 1) != 0;
    const DWORD fixedEnd = static_cast<DWORD>(setting("YORVANE_PROOF_END", 0));
    ScopedVariable wait(kRegistrationWaitVariable, L"1000");

    // The file's station is on the first input; two other stations of the
    // loop's own share the inputs.
    const std::wstring stations[] = {kStation, L"E2E第二局", L"E2E第三局"};
    scene.ForgetStation(stations[1]);
    scene.ForgetStation(stations[2]);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, stations[2].c_str(), REG_DWORD, "\x02\x01\0\0", 4),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, stations[1].c_str(), REG_DWORD, "\x01\x01\0\0", 4),
              ERROR_SUCCESS);

    // Tomorrow 00:00, local, as the loop's day 0.
    SYSTEMTIME today = NowIn(0);
    today.wHour = 0;
    today.wMinute = 0;
    const LONGLONG day0 = MinutesOf(today) + 24 * 60;
    const LONGLONG horizon = day0 + 70 * 24 * 60;

    // Two weekly reservations with their lines: the first input on its first
    // weekday at 21:00, the second input every day but two at 22:00.
    standin::State state = TwoInputs(standin::DialogAnswer::Ok);
    state.switches.bCallLog = true;
    std::string schedule = "\xEF\xBB\xBF"
                           "ExSchedule File(2.0.0) charset=UTF-8\r\n";
    const SYSTEMTIME until = FromMinutes(day0 + 50 * 24 * 60);
    const DWORD untilBytes = static_cast<DWORD>(until.wYear - 1970) << 8 | static_cast<DWORD>(until.wMonth) << 16 |
                             static_cast<DWORD>(until.wDay) << 24;
    standin::Reservation weekly1 =
        OnFirstInput(1, FromMinutes(day0 + 21 * 60), FromMinutes(day0 + 21 * 60 + 30), L"毎週一");
    weekly1.dwContinue = (1u << FromMinutes(day0).wDayOfWeek) | untilBytes;
    standin::Reservation weekly2 =
        OnFirstInput(2, FromMinutes(day0 + 22 * 60), FromMinutes(day0 + 22 * 60 + 30), L"毎週二");
    weekly2.channel = state.inputs[1].channel;
    weekly2.dwContinue = 0x5F | untilBytes;
    state.reservations = {weekly1, weekly2};
    state.dwNextID = 3;
    schedule += ScheduleLine(1, 0x0101, WeeklyKey(weekly1.dwContinue & 0xFF, weekly1.stStart));
    const std::string line2 = ScheduleLine(2, 0x0102, WeeklyKey(weekly2.dwContinue & 0xFF, weekly2.stStart));
    schedule += line2.substr(0, line2.find('"')) + "\"" + Utf8(stations[2]) + "\"\r\n";
    scene.WriteFile(L"data\\ExSchedule.dat", schedule);

    const unsigned seed = static_cast<unsigned>(setting("YORVANE_PROOF_SEED", 12345));
    unsigned random = seed;
    const auto draw = [&](unsigned n)
    {
        random = random * 1103515245u + 12345u;
        return (random >> 16) % n;
    };
    const DWORD endAnswers[] = {1, 2, 0xFFFFFFFF, 0x80004005, 18, 9};
    enum Notice
    {
        OnTime,
        Late,
        Never,
        AnotherCodeFirst,
        EarlierAnswerFirst,
    };
    int made = 0, updated = 0, edited = 0, cancelled = 0, doubleBooked = 0, freeProgrammes = 0, freeMade = 0;
    int notices[5] = {};
    int renumbered = 0, lagging = 0, presetsFailed = 0, inputsBusy = 0, presetsRecorded = 0;
    // A reservation is told by its input and start (a weekly one by its time
    // of day and weekdays, since an update may date it at another
    // occurrence): with IDs by place, its ID may change with any
    // registration.
    const auto sameReservation = [](const standin::Reservation& a, const standin::Reservation& b)
    {
        const DWORD weekdays = a.dwContinue & 0xFF;
        if (a.channel.dwChannel != b.channel.dwChannel || weekdays != (b.dwContinue & 0xFF))
        {
            return false;
        }
        return weekdays != 0 ? a.stStart.wHour == b.stStart.wHour && a.stStart.wMinute == b.stStart.wMinute
                             : MinutesOf(a.stStart) == MinutesOf(b.stStart);
    };
    std::map<DWORD, int> ends;
    std::map<std::wstring, int> messages;
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE("import " + std::to_string(i + 1));
        // Fewer than eight reservations: the oldest one-off goes first.
        while (state.reservations.size() > 8)
        {
            for (auto it = state.reservations.begin(); it != state.reservations.end(); ++it)
            {
                if ((it->dwContinue & 0xFF) == 0)
                {
                    state.reservations.erase(it);
                    break;
                }
            }
        }
        const DWORD end = fixedEnd != 0 ? fixedEnd : endAnswers[draw(6)];
        ++ends[end];
        state.switches.dwListEnd = end;
        state.switches.dwListBusy = 0; // as the end
        // Busy one listing call in five, twenty or fifty.
        const DWORD busyRates[] = {5, 20, 50};
        state.switches.dwFailListingOneIn = busy ? busyRates[draw(3)] : 0;
        state.switches.dwFailInputsOneIn = state.switches.dwFailListingOneIn;
        state.switches.dwFailPresetOneIn = busy && draw(2) == 0 ? (draw(2) == 0 ? 3 : 10) : 0;
        state.switches.dwSeed = static_cast<DWORD>(seed + i);
        state.switches.bIdsByStart = draw(2) == 0;
        const DWORD lags[] = {0, 0, 300, 1500, 3000};
        state.switches.dwListingDelay = lags[draw(5)];
        renumbered += state.switches.bIdsByStart ? 1 : 0;
        lagging += state.switches.dwListingDelay != 0 ? 1 : 0;
        // What the last import made shows in the listing by now.
        for (standin::Reservation& r : state.reservations)
        {
            r.dwHiddenUntil = 0;
        }
        // Never notified, the registration of a programme the user both moved
        // and retitled cannot be told: a mAgicTV5 that is never busy always
        // notifies, so that every free programme can be reserved.
        const Notice notice = busy           ? static_cast<Notice>(draw(5))
                              : draw(3) == 0 ? Late
                              : draw(2) == 0 ? OnTime
                                             : AnotherCodeFirst;
        ++notices[notice];
        state.switches.dwNotifyDelay = notice == Late ? 1500 : draw(3) * 200;
        state.switches.registerOk =
            notice == Never ? standin::Answer{standin::Answer::None, 0} : standin::Answer{standin::Answer::Notify, 2};
        state.switches.dwStrayNotify = notice == AnotherCodeFirst ? 1 : 0;
        state.switches.dwLateNotify = notice == EarlierAnswerFirst ? (draw(2) == 0 ? 1 : 2) : 0;
        const bool cancel = busy && draw(8) == 0;
        state.switches.dialogs = cancel ? standin::DialogAnswer::Cancel : standin::DialogAnswer::Ok;
        state.switches.registerCancel =
            notice == Never ? standin::Answer{standin::Answer::None, 0} : standin::Answer{standin::Answer::Notify, 1};
        const bool edit = draw(5) == 0;
        state.switches.nEditShift = edit ? 10 : 0;
        state.switches.strEditTitle = edit && draw(2) == 0 ? L"編集" + std::to_wstring(i) : L"";
        Programme programme;
        const int station = static_cast<int>(draw(3));
        programme.start = FromMinutes(day0 + draw(14) * 24 * 60 + (20 + draw(3)) * 60);
        programme.title = L"番組" + std::to_wstring(i);
        const DWORD preset = PresetOf(stations[station].c_str());
        const DWORD input = preset == 0x0102 ? 0x0102 : 0x0101;
        // Half the edits move the programme to the other input, when nothing
        // there meets it: the user makes no collision of their own.
        state.switches.dwEditInput = 0;
        const Span asked = {MinutesOf(programme.start), MinutesOf(programme.start) + 30};
        bool free = true;
        for (const standin::Reservation& r : state.reservations)
        {
            for (const Span& span : Occurrences(r, day0, horizon))
            {
                free = free && !(r.channel.dwChannel == input && Overlap(span, asked));
            }
        }
        if (edit && draw(2) == 0)
        {
            const DWORD other = input == 0x0102 ? 0x0101 : 0x0102;
            const Span moved = {asked.start + 10, asked.end + 10};
            bool otherFree = true;
            for (const standin::Reservation& r : state.reservations)
            {
                for (const Span& span : Occurrences(r, day0, horizon))
                {
                    otherFree = otherFree && !(r.channel.dwChannel == other && Overlap(span, moved));
                }
            }
            state.switches.dwEditInput = otherFree ? other : 0;
        }
        scene.WriteState(state);
        scene.WriteFile(L"standin\\calls.log", "");
        const std::vector<standin::Reservation> before = scene.ReadState().reservations;
        const std::string scheduleBefore = Schedule();
        const DWORD presetBefore = PresetOf(stations[station].c_str());
        std::string bytes = Tvpid(programme);
        const std::string name = Sjis(kStation);
        bytes.replace(bytes.find(name), name.size(), Sjis(stations[station]));

        ui::Process yorvane;
        ASSERT_TRUE(scene.Start(yorvane, Quoted(scene.WriteFile(L"loop.tvpid", bytes))));
        std::vector<std::wstring> shown;
        ASSERT_TRUE(AnswerUntilExit(yorvane, {IDOK}, shown)) << "the import did not end";
        // The messages among what was shown.
        std::vector<std::wstring> told;
        std::copy_if(shown.begin(), shown.end(), std::back_inserter(told),
                     [](const std::wstring& text) { return text.compare(0, 3, L"更新:") != 0; });

        state = scene.ReadState();
        const std::string scheduleAfter = Schedule();
        const std::string calls = scene.ReadFile(L"standin\\calls.log");
        int changed = 0;
        for (const standin::Reservation& old : before)
        {
            const standin::Reservation* now = nullptr;
            for (const standin::Reservation& r : state.reservations)
            {
                now = sameReservation(r, old) ? &r : now;
            }
            ASSERT_NE(now, nullptr) << "reservation " << old.dwReserveID << " is gone";
            standin::Reservation renumberedOld = old;
            renumberedOld.dwReserveID = now->dwReserveID;
            changed += Text(*now) != Text(renumberedOld) ? 1 : 0;
            if (HasLine(scheduleBefore, old))
            {
                EXPECT_TRUE(HasLine(scheduleAfter, *now)) << "the line of " << old.dwReserveID << " is gone\n"
                                                          << scheduleBefore << "\n"
                                                          << scheduleAfter << "\n"
                                                          << calls;
            }
        }
        const int added = static_cast<int>(state.reservations.size() - before.size());
        EXPECT_LE(changed + added, 1) << "more than the one reservation changed";
        EXPECT_TRUE(changed + added == 1 || !told.empty() || cancel) << "neither a reservation, a message nor a cancel";
        // The reservation this import made, if any.
        auto madeNow = state.reservations.end();
        for (auto it = state.reservations.begin(); it != state.reservations.end(); ++it)
        {
            if (std::none_of(before.begin(), before.end(),
                             [&](const standin::Reservation& old) { return sameReservation(*it, old); }))
            {
                madeNow = it;
            }
        }
        const DWORD presetAfter = PresetOf(stations[station].c_str());
        if (presetAfter != presetBefore)
        {
            ++presetsRecorded;
            EXPECT_TRUE(madeNow != state.reservations.end() && madeNow->channel.dwChannel == presetAfter)
                << "preset 0x" << std::hex << presetAfter << " recorded, not the input of a reservation made";
        }
        presetsFailed += calls.find("_TVP_GetExternalPreset@12(busy by switch)") != std::string::npos ? 1 : 0;
        inputsBusy += calls.find("ExternalInfo@12(busy by switch)") != std::string::npos ? 1 : 0;
        // Overlaps on one input that this import made. Only a walk over the
        // reservations cut short alike can hide one.
        const bool cutShort = calls.find("Reservation@12(busy by switch)") != std::string::npos;
        int overlaps = 0;
        for (size_t a = 0; a < state.reservations.size(); ++a)
        {
            for (size_t b = a + 1; b < state.reservations.size(); ++b)
            {
                const standin::Reservation& ra = state.reservations[a];
                const standin::Reservation& rb = state.reservations[b];
                if (ra.channel.dwChannel != rb.channel.dwChannel)
                {
                    continue;
                }
                for (const Span& sa : Occurrences(ra, day0, horizon))
                {
                    for (const Span& sb : Occurrences(rb, day0, horizon))
                    {
                        overlaps += Overlap(sa, sb) ? 1 : 0;
                    }
                }
            }
        }
        if (overlaps != 0)
        {
            EXPECT_TRUE(added == 1 && cutShort) << overlaps << " overlaps on an input, and no listing was cut short";
            ++doubleBooked;
            // The loop goes on from a scene without the double booking.
            if (madeNow != state.reservations.end())
            {
                state.reservations.erase(madeNow);
            }
            scene.WriteState(state);
        }
        made += added;
        updated += added == 0 && changed == 1 ? 1 : 0;
        edited += added == 1 && edit ? 1 : 0;
        cancelled += cancel && added == 0 && changed == 0 && told.empty() ? 1 : 0;
        if (free && !cancel)
        {
            ++freeProgrammes;
            freeMade += added;
        }
        for (const std::wstring& text : told)
        {
            ++messages[text];
        }
        if (!busy)
        {
            // A mAgicTV5 that is never busy: every free programme is
            // reserved, and nothing is refused.
            EXPECT_TRUE(!free || added == 1) << "a free programme was not reserved";
            EXPECT_EQ(std::count(told.begin(), told.end(), std::wstring(kNotListed)), 0);
        }
        if (HasFailure())
        {
            break;
        }
    }
    std::printf("seed %u, imports %d, %s: made %d (edited %d), updated %d, cancelled %d, "
                "double bookings of walks cut alike %d; free programmes %d, of them reserved %d\n",
                seed, count, busy ? "busy" : "never busy", made, edited, updated, cancelled, doubleBooked,
                freeProgrammes, freeMade);
    std::printf("  notices: on time %d, late %d, never %d, another code first %d, an earlier answer first %d\n",
                notices[OnTime], notices[Late], notices[Never], notices[AnotherCodeFirst], notices[EarlierAnswerFirst]);
    std::printf("  IDs by start %d, listing lagging %d, preset lookups failed %d, inputs busy %d, "
                "presets recorded %d (each the input its reservation holds)\n",
                renumbered, lagging, presetsFailed, inputsBusy, presetsRecorded);
    for (const auto& e : ends)
    {
        std::printf("  list end 0x%08lX: %d imports\n", static_cast<unsigned long>(e.first), e.second);
    }
    for (const auto& message : messages)
    {
        std::printf("  %d x %s\n", message.second, Utf8(message.first).c_str());
    }
}

// A fresh download that another program holds while Yorvane starts (the
// browser still, an indexer, a virus scanner): read all the same, and a holder
// that shares nothing is waited for briefly.
TEST_F(ImportTest, AFileHeldByAnotherProgramIsStillImported)
{
    struct Holder
    {
        const char* name;
        DWORD share;
        DWORD releaseAfterMs; // INFINITE: held until the import is done
    };
    const Holder holders[] = {
        {"shares reading", FILE_SHARE_READ, INFINITE},
        {"shares nothing for a moment", 0, 700},
    };
    scene.WriteState(TwoInputs(standin::DialogAnswer::Ok));
    int count = 0;
    for (const Holder& holder : holders)
    {
        SCOPED_TRACE(holder.name);
        Programme programme;
        programme.start = NowIn(120 + 60 * count);
        programme.title = L"保持中" + std::to_wstring(++count);
        const std::wstring path = scene.WriteFile(L"held" + std::to_wstring(count) + L".tvpid", Tvpid(programme));
        HANDLE held =
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, holder.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);

        ui::Process yorvane;
        ASSERT_TRUE(scene.Start(yorvane, Quoted(path)));
        if (holder.releaseAfterMs != INFINITE)
        {
            ::Sleep(holder.releaseAfterMs);
            ::CloseHandle(held);
        }
        EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "a message was shown";
        if (holder.releaseAfterMs == INFINITE)
        {
            ::CloseHandle(held);
        }
        const auto reservations = Reservations(scene);
        ASSERT_EQ(reservations.size(), static_cast<size_t>(count));
        EXPECT_EQ(reservations.back().strTitle, programme.title);
    }
}

// Several files dropped on the program at once (or sent to it) come on one
// command line, each quoted where it has blanks: each becomes a reservation,
// in the order given, on a first start and on a later one alike.
TEST_F(ImportTest, SeveralFilesOnOneCommandLineAreEachImportedInTurn)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::Ok));
    std::vector<std::wstring> titles;
    // Two files, the first with a blank in its name; the scene's folder has
    // blanks too, so both are quoted, as Explorer quotes them.
    auto commandLine = [&](int first)
    {
        std::wstring line;
        for (int i = first; i < first + 2; ++i)
        {
            Programme programme;
            programme.start = NowIn(120 + 60 * i);
            programme.title = L"複数" + std::to_wstring(i + 1);
            titles.push_back(programme.title);
            const std::wstring name = (i == first ? L"with blank " : L"plain") + std::to_wstring(i) + L".tvpid";
            const std::wstring path = scene.WriteFile(name, Tvpid(programme));
            line += (i == first ? L"" : L" ") + Quoted(path);
        }
        return line;
    };

    // A first start with both.
    {
        ui::Process yorvane;
        ASSERT_TRUE(scene.Start(yorvane, commandLine(0)));
        EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs)) << "a message was shown";
    }
    // A later start hands both to the running dialog.
    {
        ui::Process first;
        HWND dialog = scene.StartToMainDialog(first);
        ASSERT_NE(dialog, nullptr);
        ui::Process later;
        ASSERT_TRUE(scene.Start(later, commandLine(2)));
        EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
        const ULONGLONG deadline = ::GetTickCount64() + kWindowTimeoutMs;
        while (Reservations(scene).size() < 4 && ::GetTickCount64() < deadline)
        {
            ::Sleep(100);
        }
        for (HWND hwnd : ui::FindWindows(kAppTitle))
        {
            EXPECT_FALSE(ui::IsMessageBox(hwnd)) << ui::MessageBoxText(hwnd);
        }
        EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
        EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
    }

    std::vector<std::wstring> reserved;
    for (const standin::Reservation& reservation : Reservations(scene))
    {
        reserved.push_back(reservation.strTitle);
    }
    EXPECT_EQ(reserved, titles) << "not every file, or not in the order given";
}

// Three files at once, none of which can be reserved: three messages, each
// naming its own file, in the order given.
TEST_F(ImportTest, EachMessageOfSeveralFilesNamesItsFile)
{
    scene.WriteState(TwoInputs(standin::DialogAnswer::Ok));
    Programme over;
    over.start = NowIn(-120);
    const std::vector<std::wstring> paths = {scene.WriteFile(L"first over.tvpid", Tvpid(over)),
                                             scene.WriteFile(L"empty.tvpid", ""),
                                             scene.WriteFile(L"second over.tvpid", Tvpid(over))};
    ui::Process yorvane;
    ASSERT_TRUE(scene.Start(yorvane, Quoted(paths[0]) + L" " + Quoted(paths[1]) + L" " + Quoted(paths[2])));
    for (const std::wstring& path : paths)
    {
        const std::wstring message = ExpectMessage(path == paths[1] ? kUnreadable : kOver);
        const std::wstring file = L"\n\niEPGファイル：" + path;
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), file.size())), file);
    }
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

// The hand-off under load. Each round starts a copy with a file, whose import
// sits in mAgicTV5's window (the stand-in keeps it up for
// YORVANE_PROOF_DELAY_MS), and meanwhile YORVANE_PROOF_STARTS later starts at
// once, each with its own file. Every later start must end within its bound,
// and every file must become a reservation or a message. The figures of each
// round are printed. The test pass runs one small round; the full run is by
// hand (it takes minutes), e.g.
//   YORVANE_PROOF_ROUNDS=3 YORVANE_PROOF_STARTS=20 YORVANE_PROOF_DELAY_MS=2000
//   yorvane_e2e_app_tests.exe
//       --gtest_filter=*ManyLaterStartsWhileTheRunningCopySitsInMagicTvsWindow
TEST_F(ImportTest, ManyLaterStartsWhileTheRunningCopySitsInMagicTvsWindow)
{
    auto setting = [](const char* name, int fallback)
    {
        const char* value = std::getenv(name);
        return value ? std::max(1, std::atoi(value)) : fallback;
    };
    const int rounds = setting("YORVANE_PROOF_ROUNDS", 1);
    const int starts = setting("YORVANE_PROOF_STARTS", 4);
    const DWORD delayMs = static_cast<DWORD>(setting("YORVANE_PROOF_DELAY_MS", 1000));
    // About 10 s of trying, and a cold program's start besides.
    const ULONGLONG laterBoundMs = 10000 + 5000;

    for (int round = 1; round <= rounds; ++round)
    {
        SCOPED_TRACE(testing::Message() << "round " << round);
        standin::State state = TwoInputs(standin::DialogAnswer::Ok);
        state.switches.dwDialogDelay = delayMs;
        scene.WriteState(state);

        std::vector<std::wstring> paths;
        std::vector<std::wstring> titles;
        for (int i = 0; i <= starts; ++i)
        {
            Programme programme;
            programme.start = NowIn(120 + 60 * i);
            programme.title = L"負荷" + std::to_wstring(round) + L"-" + std::to_wstring(i);
            titles.push_back(programme.title);
            paths.push_back(scene.WriteFile(L"load" + std::to_wstring(round) + L"-" + std::to_wstring(i) + L".tvpid",
                                            Tvpid(programme)));
        }

        // Every message of the program is answered, and counted by the
        // process that shows it: a later start's message is about its own
        // file.
        MessageAnswerer answerer;

        const ULONGLONG roundStart = ::GetTickCount64();
        ui::Process first;
        ASSERT_TRUE(scene.Start(first, Quoted(paths[0])));
        ASSERT_NE(ui::WaitForWindow(kNewReservationTitle, kWindowTimeoutMs), nullptr) << "no 新規予約 window";

        std::vector<std::unique_ptr<ui::Process>> later;
        const LaterStartTimes times = StartLaterCopies(scene, paths, starts, laterBoundMs, later);
        EXPECT_EQ(times.nEnded, starts) << "later starts still running";
        EXPECT_LT(times.Slowest(), laterBoundMs);

        // The running copy imports every file in turn, each sitting in
        // mAgicTV5's window for the delay.
        const bool firstEnded = first.WaitForExit(kExitTimeoutMs + (delayMs + 3000) * static_cast<DWORD>(starts + 1));
        const auto shown = answerer.Stop();
        EXPECT_TRUE(firstEnded) << "the running copy did not end";

        // Each file's ends: its reservation, found by its title, and its later
        // start's message. The running copy's messages name no file: each
        // stands for one file it took and could not reserve. So no file may
        // come to two ends, and the files that came to none must be exactly
        // as many as the running copy's messages.
        size_t reserved = 0;
        std::vector<int> ends = ReservationsByTitle(scene, titles, reserved);
        int copyMessages = 0;
        int messages = 0;
        for (const auto& [processId, texts] : shown)
        {
            const int count = static_cast<int>(texts.size());
            messages += count;
            if (processId == first.Id())
            {
                copyMessages = count;
                continue;
            }
            const auto it = std::find_if(later.begin(), later.end(),
                                         [id = processId](const auto& process) { return process->Id() == id; });
            ASSERT_NE(it, later.end()) << "a message of a process that is no start of this round";
            ends[static_cast<size_t>(it - later.begin()) + 1] += count;
        }
        for (size_t i = 0; i < ends.size(); ++i)
        {
            EXPECT_LE(ends[i], 1) << "file " << i << " became a reservation and a message, or two of either";
        }
        EXPECT_EQ(std::count(ends.begin(), ends.end(), 0), copyMessages)
            << "a file became neither a reservation nor a message";

        std::cout << "round " << round << ": " << times.nEnded << " later starts ended of " << starts
                  << "; their time to end: median " << times.Median() << " ms, slowest " << times.Slowest() << " ms; "
                  << reserved << " reservations, " << messages << " messages of " << starts + 1 << " files; round took "
                  << ::GetTickCount64() - roundStart << " ms" << std::endl;
    }
}

// Later starts while the running copy's thread answers nothing: blocked in a
// mAgicTV5 call (the stand-in's window-delay) or hung there and then ended.
// A later start leaves its file in the queue once its bound has passed (and
// says so); the running copy takes it once its thread is free, or, when it
// was ended, the next start does. Every later start ends within its bound,
// and every file comes to one end: a reservation, or a message of its own
// start saying that it was not handed over. The ended copy's own file was in
// mAgicTV5's call when it ended and is left out. The counts of each scene are
// printed. The test pass runs one small round with a short bound; longer runs
// by hand, e.g.
//   YORVANE_BUSY_ROUNDS=3 YORVANE_BUSY_STARTS=6 YORVANE_BUSY_DELAYS_MS=12000,30000
//   YORVANE_BUSY_BOUND_MS=10000 yorvane_e2e_app_tests.exe
//       --gtest_filter=*LaterStartsWhileTheRunningCopyIsBusyOrHungLoseNoFile
TEST_F(ImportTest, LaterStartsWhileTheRunningCopyIsBusyOrHungLoseNoFile)
{
    auto setting = [](const char* name, int fallback)
    {
        const char* value = std::getenv(name);
        return value ? std::max(1, std::atoi(value)) : fallback;
    };
    const int rounds = setting("YORVANE_BUSY_ROUNDS", 1);
    const int starts = setting("YORVANE_BUSY_STARTS", 3);
    const DWORD boundMs = static_cast<DWORD>(setting("YORVANE_BUSY_BOUND_MS", 1000));
    std::vector<DWORD> delays;
    {
        const char* list = std::getenv("YORVANE_BUSY_DELAYS_MS");
        for (const char* p = list ? list : "4000"; *p;)
        {
            delays.push_back(static_cast<DWORD>(std::max(1, std::atoi(p))));
            p = std::strchr(p, ',') ? std::strchr(p, ',') + 1 : p + std::strlen(p);
        }
    }
    constexpr DWORD kHung = 60000; // the stand-in's longest delay: hung, for the test
    std::vector<DWORD> scenes = delays;
    scenes.push_back(kHung);
    const ScopedVariable bound(L"YORVANE_HANDOFF_WAIT_MS", std::to_wstring(boundMs).c_str());
    // The bound, and a cold program's start besides.
    const ULONGLONG laterBoundMs = boundMs + 5000;
    const std::wstring leftForLater = L"Yorvaneがほかの処理をしているため、";
    const std::wstring notHandedOver = L"Yorvaneにファイルを渡せませんでした。";

    for (int round = 1; round <= rounds; ++round)
    {
        for (const DWORD delayMs : scenes)
        {
            const bool hung = delayMs == kHung;
            SCOPED_TRACE(testing::Message() << "round " << round << (hung ? ", hung" : ", blocked ") << delayMs);
            standin::State state = TwoInputs(standin::DialogAnswer::Ok);
            state.reservations.clear();
            state.switches.dwWindowDelay = delayMs;
            scene.WriteState(state);

            // File 0 is the running copy's, 1 to starts the later starts',
            // and the next start's last.
            const std::wstring tag = std::to_wstring(round) + L"-" + std::to_wstring(delayMs) + L"-";
            std::vector<std::wstring> paths;
            std::vector<std::wstring> titles;
            for (int i = 0; i <= starts + 1; ++i)
            {
                Programme programme;
                programme.start = NowIn(120 + 60 * i);
                programme.title = L"多忙" + tag + std::to_wstring(i);
                titles.push_back(programme.title);
                paths.push_back(scene.WriteFile(L"busy" + tag + std::to_wstring(i) + L".tvpid", Tvpid(programme)));
            }

            // Every message of the program is answered and its text kept by
            // the process that shows it, until the scene is counted or ends.
            MessageAnswerer answerer;

            // The running copy is inside mAgicTV5's call once its mutex
            // exists and it has had a moment to list the reservations.
            ui::Process first;
            ASSERT_TRUE(scene.Start(first, Quoted(paths[0])));
            const ULONGLONG mutexBy = ::GetTickCount64() + kWindowTimeoutMs;
            for (;;)
            {
                HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, L"iEPG to mAgicTV5 External - Brenncok");
                if (mutex || ::GetTickCount64() > mutexBy)
                {
                    ASSERT_NE(mutex, nullptr) << "the running copy did not start";
                    ::CloseHandle(mutex);
                    break;
                }
                ::Sleep(20);
            }
            ::Sleep(1000);

            std::vector<std::unique_ptr<ui::Process>> later;
            const LaterStartTimes times = StartLaterCopies(scene, paths, starts, laterBoundMs, later);
            EXPECT_EQ(times.nEnded, starts) << "later starts still running";
            EXPECT_LT(times.Slowest(), laterBoundMs);

            // What is left in mAgicTV5 goes quickly now; the call the running
            // copy is in keeps the delay it found.
            state.switches.dwWindowDelay = 0;
            state.reservations = Reservations(scene);
            scene.WriteState(state);
            ui::Process next;
            if (hung)
            {
                first.Kill();
                EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
                ASSERT_TRUE(scene.Start(next, Quoted(paths.back())));
            }
            ui::Process& last = hung ? next : first;
            const bool lastEnded =
                last.WaitForExit(kExitTimeoutMs + (hung ? 0 : delayMs) + 3000 * static_cast<DWORD>(starts + 1));
            // Messages still shown are answered before they are counted.
            ::Sleep(300);
            const auto shown = answerer.Stop();
            EXPECT_TRUE(lastEnded) << "the copy that takes the queue did not end";

            // Each file's ends: its reservation, and its later start's
            // message that it was not handed over. The running copies'
            // messages name no file: each stands for one file that came to
            // no other end.
            size_t reserved = 0;
            std::vector<int> ends = ReservationsByTitle(scene, titles, reserved);
            int copyMessages = 0;
            int queued = 0;
            int lost = 0;
            for (const auto& [processId, texts] : shown)
            {
                if (processId == first.Id() || (hung && processId == next.Id()))
                {
                    copyMessages += static_cast<int>(texts.size());
                    continue;
                }
                const auto it = std::find_if(later.begin(), later.end(),
                                             [id = processId](const auto& process) { return process->Id() == id; });
                ASSERT_NE(it, later.end()) << "a message of a process that is no start of this scene";
                const size_t file = static_cast<size_t>(it - later.begin()) + 1;
                for (const std::wstring& text : texts)
                {
                    EXPECT_NE(text.find(paths[file]), std::wstring::npos) << "the message names not its file";
                    if (text.rfind(leftForLater, 0) == 0)
                    {
                        ++queued;
                        EXPECT_EQ(texts.size(), 1u) << "a file left for later was told more";
                    }
                    else
                    {
                        EXPECT_EQ(text.rfind(notHandedOver, 0), 0u) << testing::PrintToString(text);
                        ++ends[file];
                        ++lost;
                    }
                }
            }
            // The ended copy's own file, and in a blocked scene the next
            // start's file (there is no next start), are not counted.
            const auto counted = ends.begin() + (hung ? 1 : 0);
            const auto countedEnd = ends.end() - (hung ? 0 : 1);
            for (auto it = counted; it != countedEnd; ++it)
            {
                EXPECT_LE(*it, 1) << "file " << (it - ends.begin()) << " came to two ends";
            }
            EXPECT_EQ(std::count(counted, countedEnd, 0), copyMessages) << "a file came to no end";
            EXPECT_GT(queued, 0) << "no later start left its file for later: the scene shows nothing";
            EXPECT_TRUE(handoff::TakeQueuedFiles(Scene::QueueFolder().c_str()).empty()) << "files left in the queue";

            std::cout << "round " << round
                      << (hung ? ", hung and ended" : ", blocked " + std::to_string(delayMs) + " ms") << ": "
                      << times.nEnded << " of " << starts << " later starts ended, median " << times.Median()
                      << " ms, slowest " << times.Slowest() << " ms; " << queued << " left for later, " << lost
                      << " not handed over; " << reserved << " reservations of " << (countedEnd - counted) << " files, "
                      << copyMessages << " messages of the copies"
                      << (hung ? (ends[0] ? "; the ended copy's own file reserved" : "; the ended copy's own file lost")
                               : "")
                      << std::endl;
        }
    }
}

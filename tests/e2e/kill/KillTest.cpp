// Yorvane.exe importing against a schedule file of a few hundred entries,
// killed (TerminateProcess) at random moments: after every kill
// ExSchedule.dat must be whole. The byte-order mark and the header come
// first, every line is a well-formed entry, every old entry is there, and at
// most the new reservation's entry has been added. Two imports: a free
// programme, registered; and one that is reserved already, updated through the
// update dialog's OK, which writes the reservation's entry anew.
//
// YORVANE_KILL_RUNS sets the number of kills (3 by default); the random seed
// of a run is printed, and YORVANE_KILL_SEED repeats it.
#include "Scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

constexpr int kReservations = 300;
constexpr DWORD kInput = 0x0101;
const wchar_t kStation[] = L"E2E中断テスト局";
const char kHeader[] = "\xEF\xBB\xBF"
                       "ExSchedule File(2.0.0) charset=UTF-8\r\n";

std::string Encode(UINT codePage, const std::wstring& text)
{
    const int cb = ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(codePage, 0, text.c_str(), -1, &out[0], cb, nullptr, nullptr);
    out.resize(static_cast<size_t>(cb - 1));
    return out;
}

// Local midnight at the start of tomorrow, plus the minutes given.
SYSTEMTIME Tomorrow(int minutes)
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    now.wHour = now.wMinute = now.wSecond = now.wMilliseconds = 0;
    FILETIME ft;
    ::SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += (1440ULL + static_cast<ULONGLONG>(minutes)) * 60 * 10000000ULL;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME out;
    ::FileTimeToSystemTime(&ft, &out);
    return out;
}

std::string Format(const char* pszFormat, const SYSTEMTIME& t)
{
    char text[64];
    std::snprintf(text, sizeof text, pszFormat, t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return text;
}

// The entry line of a one-off reservation on the input, without its line end.
std::string EntryLine(int id, const SYSTEMTIME& start, const std::string& stationUtf8)
{
    char head[32];
    std::snprintf(head, sizeof head, "%04d,%04d,", id, static_cast<int>(kInput));
    return head + Format("%4d/%02d/%02d_%02d:%02d", start) + ",\"" + stationUtf8 + "\"";
}

// Reservation i starts i hours after tomorrow's midnight and lasts half an
// hour; the free programme fits between two of them. The entry of reservation
// kUpdated names the file's station: importing its times again updates it.
SYSTEMTIME ReservationStart(int i)
{
    return Tomorrow(i * 60);
}
const int kFreeStartMinutes = 2 * 60 + 35;
const int kFreeMinutes = 20;
constexpr int kUpdated = 150;

standin::State State()
{
    standin::State state = standin::DefaultScene();
    state.dwNextID = kReservations + 1;
    state.switches.dialogs = standin::DialogAnswer::Ok;
    for (int i = 1; i <= kReservations; ++i)
    {
        state.reservations.push_back(
            OnFirstInput(i, ReservationStart(i), Tomorrow(i * 60 + 30), L"予約" + std::to_wstring(i)));
    }
    return state;
}

std::vector<std::string> OldEntries()
{
    std::vector<std::string> lines;
    for (int i = 1; i <= kReservations; ++i)
    {
        char station[16];
        std::snprintf(station, sizeof station, "局%03d", i);
        lines.push_back(EntryLine(i, ReservationStart(i), i == kUpdated ? Encode(CP_UTF8, kStation) : station));
    }
    return lines;
}

std::string ScheduleBytes(const std::vector<std::string>& lines)
{
    std::string bytes = kHeader;
    for (const std::string& line : lines)
    {
        bytes += line + "\r\n";
    }
    return bytes;
}

// A digital iEPG file in Shift_JIS for a programme of the station.
std::string Tvpid(int startMinutes, int minutes)
{
    const SYSTEMTIME start = Tomorrow(startMinutes);
    const SYSTEMTIME end = Tomorrow(startMinutes + minutes);
    wchar_t text[1024];
    std::swprintf(text, 1024,
                  L"Content-type: application/x-tv-program-digital-info; charset=shift_jis\r\n"
                  L"version: 2\r\nstation-name: %ls\r\nyear: %d\r\nmonth: %02d\r\ndate: %02d\r\n"
                  L"start: %02d:%02d\r\nend: %02d:%02d\r\nprogram-title: 中断される番組\r\ngenre-1: 3\r\n\r\n説明",
                  kStation, start.wYear, start.wMonth, start.wDay, start.wHour, start.wMinute, end.wHour, end.wMinute);
    return Encode(932, text);
}

// What is wrong with the file a run left; empty when it is whole. bAdded
// tells whether it holds the new entry.
std::string WhatIsWrong(const std::string& bytes, const std::vector<std::string>& old, const std::string& added,
                        bool& bAdded)
{
    bAdded = false;
    if (bytes.compare(0, sizeof kHeader - 1, kHeader) != 0)
    {
        return "the file does not begin with the byte-order mark and the header";
    }
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
    {
        return "the last line is not ended";
    }
    static const std::regex entry("-?[0-9]{4,},[0-9]{4,},([0-9 ]{4}/[0-9]{2}/[0-9]{2}|WEK[01]{7})_[0-9]{2}:[0-9]{2},"
                                  "\"[^\"\r\n]*\"");
    std::vector<std::string> lines;
    for (size_t begin = sizeof kHeader - 1; begin < bytes.size();)
    {
        const size_t end = bytes.find("\r\n", begin);
        lines.push_back(bytes.substr(begin, end - begin));
        begin = end + 2;
    }
    for (const std::string& line : lines)
    {
        if (!std::regex_match(line, entry))
        {
            return "a line is not an entry: " + line;
        }
    }
    // A rewritten entry goes to the end: the old ones are looked for
    // wherever they are.
    std::multiset<std::string> left(lines.begin(), lines.end());
    for (const std::string& line : old)
    {
        const auto found = left.find(line);
        if (found == left.end())
        {
            return "an old entry is missing: " + line;
        }
        left.erase(found);
    }
    if (left.size() == 1 && *left.begin() == added)
    {
        bAdded = true;
    }
    else if (!left.empty())
    {
        return "other lines were added: " + *left.begin();
    }
    return std::string();
}

unsigned long Setting(const wchar_t* pszName, unsigned long ulDefault)
{
    wchar_t value[32] = {};
    const DWORD cch = ::GetEnvironmentVariableW(pszName, value, 32);
    return cch > 0 && cch < 32 ? std::wcstoul(value, nullptr, 10) : ulDefault;
}

// The two imports.
struct Import
{
    int startMinutes;
    int minutes;
    bool update; // the update dialog shows: OK is pressed, and kills count from then
};
const Import kRegistration = {kFreeStartMinutes, kFreeMinutes, false};
const Import kUpdate = {kUpdated * 60, 30, true};

// The last write of a file; 0 when it cannot be had.
ULONGLONG WrittenAt(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    {
        return 0;
    }
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

class KillTest : public testing::Test
{
protected:
    KillTest() : scene(Scene::StandIn::Present)
    {
        scene.RedirectDataFolder();
        scene.ForgetStation(kStation);
    }

    // A fresh scene for one run; the temporary files that the last run left
    // are counted and removed.
    int Reset()
    {
        scene.WriteState(State());
        scene.WriteFile(L"data\\ExSchedule.dat", ScheduleBytes(m_old));
        int nLeftOver = 0;
        WIN32_FIND_DATAW find = {};
        const std::wstring data = scene.Folder() + L"data\\";
        HANDLE hFind = ::FindFirstFileW((data + L"ExSchedule.dat.*.tmp").c_str(), &find);
        if (hFind != INVALID_HANDLE_VALUE)
        {
            do
            {
                ::DeleteFileW((data + find.cFileName).c_str());
                ++nLeftOver;
            } while (::FindNextFileW(hFind, &find));
            ::FindClose(hFind);
        }
        return nLeftOver;
    }

    // Starts the import; for an update, up to the press of OK in the update
    // dialog. False when it does not get that far.
    bool Start(ui::Process& yorvane, const Import& import)
    {
        const std::wstring path = scene.WriteFile(L"programme.tvpid", Tvpid(import.startMinutes, import.minutes));
        if (!scene.Start(yorvane, L"\"" + path + L"\""))
        {
            return false;
        }
        if (!import.update)
        {
            return true;
        }
        HWND dialog = ui::WaitForWindow(L"更新予約情報", kWindowTimeoutMs);
        return dialog != nullptr && ui::PressButton(dialog, IDOK);
    }

    // What is wrong with the file; bChanged tells whether it is not as Reset
    // wrote it.
    std::string Check(const std::string& added, bool& bChanged)
    {
        const std::string bytes = scene.ReadFile(L"data\\ExSchedule.dat");
        bool bAdded = false;
        const std::string why = WhatIsWrong(bytes, m_old, added, bAdded);
        bChanged = bytes != ScheduleBytes(m_old);
        return why;
    }

    // Waits, looking without pause, until a temporary file shows beside
    // ExSchedule.dat: the moment a new content is being written. False when
    // the program ends first, or after timeoutMs.
    bool WaitForTemporaryFile(ui::Process& yorvane, DWORD timeoutMs)
    {
        const std::wstring pattern = scene.Folder() + L"data\\ExSchedule.dat.*.tmp";
        const ULONGLONG ullEnd = ::GetTickCount64() + timeoutMs;
        while (::GetTickCount64() < ullEnd && !yorvane.WaitForExit(0))
        {
            WIN32_FIND_DATAW find = {};
            HANDLE hFind = ::FindFirstFileW(pattern.c_str(), &find);
            if (hFind != INVALID_HANDLE_VALUE)
            {
                ::FindClose(hFind);
                return true;
            }
        }
        return false;
    }

    void KillAtRandom(const Import& import, const std::string& added);

    Scene scene;
    const std::vector<std::string> m_old = OldEntries();
};

void KillTest::KillAtRandom(const Import& import, const std::string& added)
{
    // A run to its end: the file is whole, and the run shows how long it
    // takes and when it writes the file (from the start, or from OK).
    Reset();
    ULONGLONG ullRun = 0;
    ULONGLONG ullWrite = 0;
    {
        const std::wstring schedule = scene.Folder() + L"data\\ExSchedule.dat";
        const ULONGLONG ullBefore = WrittenAt(schedule);
        ui::Process yorvane;
        ASSERT_TRUE(Start(yorvane, import));
        const ULONGLONG ullStart = ::GetTickCount64();
        while (!yorvane.WaitForExit(1))
        {
            if (ullWrite == 0 && WrittenAt(schedule) != ullBefore)
            {
                ullWrite = ::GetTickCount64() - ullStart;
            }
            ASSERT_LT(::GetTickCount64() - ullStart, 60000u) << "the import did not end";
        }
        ullRun = ::GetTickCount64() - ullStart;
        ASSERT_NE(ullWrite, 0u) << "the import did not write the file";
        bool bChanged = false;
        ASSERT_EQ(Check(added, bChanged), "");
        ASSERT_TRUE(bChanged) << "the import did not write its entry";
    }

    const unsigned long ulRuns = Setting(L"YORVANE_KILL_RUNS", 3);
    const unsigned long ulSeed = Setting(L"YORVANE_KILL_SEED", static_cast<unsigned long>(::GetTickCount64()));
    std::printf("%lu kills over runs of %llu ms that write at %llu ms, seed %lu\n", ulRuns, ullRun, ullWrite, ulSeed);
    std::mt19937 random(ulSeed);
    // A third of the kills fall anywhere in a run; the others as soon as the
    // file's new content shows in a temporary file beside it, at once or a
    // little later.
    std::uniform_int_distribution<ULONGLONG> anywhere(0, ullRun);
    std::uniform_int_distribution<ULONGLONG> afterTemporary(0, 30);
    int nChanged = 0;
    int nLeftOver = 0;
    int nEnded = 0;
    for (unsigned long ulRun = 0; ulRun < ulRuns; ++ulRun)
    {
        nLeftOver += Reset();
        const bool bAnywhere = ulRun % 3 == 0;
        const ULONGLONG ullDelay = bAnywhere ? anywhere(random) : ulRun % 3 == 1 ? 0 : afterTemporary(random);
        SCOPED_TRACE("kill " + std::to_string(ulRun) + (bAnywhere ? " after " : " at the temporary file and ") +
                     std::to_string(ullDelay) + " ms, seed " + std::to_string(ulSeed));
        ui::Process yorvane;
        ASSERT_TRUE(Start(yorvane, import));
        if (bAnywhere || WaitForTemporaryFile(yorvane, static_cast<DWORD>(ullRun * 3)))
        {
            if (!yorvane.WaitForExit(static_cast<DWORD>(ullDelay)))
            {
                yorvane.Kill();
            }
        }
        ASSERT_TRUE(yorvane.WaitForExit(60000)) << "the program did not end";
        nEnded += yorvane.ExitCode() == 0 ? 1 : 0;
        bool bChanged = false;
        ASSERT_EQ(Check(added, bChanged), "");
        nChanged += bChanged ? 1 : 0;
    }
    nLeftOver += Reset();
    std::printf("%lu runs (%d ended before their kill), each leaving a whole file: %d with the import's entry "
                "written, %lu untouched; %d temporary files left behind\n",
                ulRuns, nEnded, nChanged, ulRuns - static_cast<unsigned long>(nChanged), nLeftOver);
}

TEST_F(KillTest, RegistrationKilledLeavesTheFileWhole)
{
    KillAtRandom(kRegistration, EntryLine(kReservations + 1, Tomorrow(kFreeStartMinutes), Encode(CP_UTF8, kStation)));
}

// The update writes the reservation's entry anew, the same line: a kill must
// never leave the file without it.
TEST_F(KillTest, UpdateKilledLeavesTheFileWhole)
{
    KillAtRandom(kUpdate, std::string());
}

} // namespace

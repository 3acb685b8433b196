// Time to the first message box: Yorvane.exe importing a programme that is
// over (it opens mAgicTV5, builds the reservation list, classes the programme
// and says so) against a program that only shows that message box, and
// against the floor of such an import (mAgicTV5's libraries loaded from the
// program's folder, both connections opened and closed, then the box). All
// three are started the same way, in turn, and timed from the call that starts
// them to their message box on screen. Likewise a colliding import at 1,000
// reservations against its floor, which also walks mAgicTV5's list once.
#include "BenchScene.h"
#include "Benches.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>

namespace bench
{

namespace
{

const wchar_t kCaption[] = L"Yorvane";
const wchar_t kOverText[] = L"予約内時間が過ぎています。";
const wchar_t kCollisionText[] = L"予約重複等でmAgicTV5に予約できません。";

// The colliding import's scene: this many reservations, and as many lines in
// ExSchedule.dat.
const int kCollisionReservations = 1000;

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

struct BoxSearch
{
    DWORD dwProcessId;
    const wchar_t* pszText;
    HWND hBox;
};

// Whether a static control of the window begins with the text: Yorvane's
// message goes on after its first sentence (what it is about, what to do),
// the floors' ends with it.
bool HoldsTextBeginningWith(HWND hWnd, const wchar_t* pszText)
{
    const size_t cch = std::wcslen(pszText);
    for (HWND hChild = ::FindWindowExW(hWnd, nullptr, L"Static", nullptr); hChild != nullptr;
         hChild = ::FindWindowExW(hWnd, hChild, L"Static", nullptr))
    {
        std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hChild)) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(hChild, &text[0], static_cast<int>(text.size()))));
        if (text.compare(0, cch, pszText) == 0)
        {
            return true;
        }
    }
    return false;
}

// The message box of the process: a visible dialog titled Yorvane holding the
// text (the main dialog, hidden while it initialises, is not one).
BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    BoxSearch* pSearch = reinterpret_cast<BoxSearch*>(lParam);
    DWORD dwProcessId = 0;
    ::GetWindowThreadProcessId(hWnd, &dwProcessId);
    wchar_t title[16] = {};
    if (dwProcessId != pSearch->dwProcessId || !::IsWindowVisible(hWnd) || ::GetWindowTextW(hWnd, title, 16) == 0 ||
        std::wstring(title) != kCaption || !HoldsTextBeginningWith(hWnd, pSearch->pszText))
    {
        return TRUE;
    }
    pSearch->hBox = hWnd;
    return FALSE;
}

// Starts the command line in the folder, waits for its message box showing
// the text, answers it and waits for the program to end; the seconds to the
// box, and the program's exit code and start when asked for.
double TimeToMessageBox(std::wstring commandLine, const std::wstring& folder, const wchar_t* pszText,
                        DWORD* pdwExitCode = nullptr, double* pdStarted = nullptr)
{
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    const double dStart = Seconds();
    if (pdStarted != nullptr)
    {
        *pdStarted = dStart;
    }
    if (!::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    {
        throw std::runtime_error("a program of the start-up benchmark does not start");
    }
    BoxSearch search = {pi.dwProcessId, pszText, nullptr};
    double dShown = 0;
    for (;;)
    {
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        dShown = Seconds();
        if (search.hBox != nullptr || dShown - dStart > 60 || ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
        {
            break;
        }
        ::Sleep(1);
    }
    if (search.hBox != nullptr)
    {
        ::PostMessageW(search.hBox, WM_COMMAND, IDOK, 0);
    }
    const bool bEnded = ::WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0;
    if (!bEnded)
    {
        ::TerminateProcess(pi.hProcess, 1);
    }
    if (pdwExitCode != nullptr && !::GetExitCodeProcess(pi.hProcess, pdwExitCode))
    {
        *pdwExitCode = 0;
    }
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    if (search.hBox == nullptr || !bEnded)
    {
        throw std::runtime_error("a program of the start-up benchmark showed no message box, or did not end");
    }
    return dShown - dStart;
}

// An iEPG file of a programme of station BENCH from start to end.
std::string Programme(const Minute& start, const Minute& end)
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "Content-type: application/x-tv-program-digital-info; charset=shift_jis\r\n"
                  "version: 2\r\nstation: BENCH\r\nstation-name: BENCH\r\nyear: %d\r\nmonth: %02d\r\ndate: %02d\r\n"
                  "start: %02d:%02d\r\nend: %02d:%02d\r\nprogram-title: bench\r\ngenre-1: 3\r\n\r\nbench\r\n",
                  start.nYear, start.nMonth, start.nDay, start.nHour, start.nMinute, end.nHour, end.nMinute);
    return text;
}

// An iEPG file of a programme that ended yesterday.
std::string OverProgramme()
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    const Minute start = AddMinutes({now.wYear, now.wMonth, now.wDay, 10, 0}, -24 * 60);
    return Programme(start, AddMinutes(start, 60));
}

// The timing marks of one program's runs: the benchmark's build writes them,
// when a run ends, to the file the environment names.
class MarkFile
{
public:
    MarkFile(const BenchScene& scene, const wchar_t* pszName) : m_path(scene.Folder() + pszName + L".marks") {}
    MarkFile(const MarkFile&) = delete;
    MarkFile& operator=(const MarkFile&) = delete;

    // Times a run of the program and takes its marks, as seconds after its
    // start, to those of the runs before.
    double Time(const std::wstring& commandLine, const std::wstring& folder, const wchar_t* pszText,
                DWORD* pdwExitCode = nullptr)
    {
        ::DeleteFileW(m_path.c_str());
        ::SetEnvironmentVariableW(L"YORVANE_TIMING_MARKS_FILE", m_path.c_str());
        double dStarted = 0;
        double dSeconds = 0;
        try
        {
            dSeconds = TimeToMessageBox(commandLine, folder, pszText, pdwExitCode, &dStarted);
        }
        catch (...)
        {
            ::SetEnvironmentVariableW(L"YORVANE_TIMING_MARKS_FILE", nullptr);
            throw;
        }
        ::SetEnvironmentVariableW(L"YORVANE_TIMING_MARKS_FILE", nullptr);
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        FILE* pFile = _wfopen(m_path.c_str(), L"r");
        if (pFile == nullptr)
        {
            return dSeconds;
        }
        // "name counter": the name may hold spaces.
        char szLine[128];
        while (std::fgets(szLine, sizeof szLine, pFile) != nullptr)
        {
            char* pszSpace = std::strrchr(szLine, ' ');
            if (pszSpace == nullptr)
            {
                continue;
            }
            *pszSpace = '\0';
            const char* szName = szLine;
            const long long llCounter = std::strtoll(pszSpace + 1, nullptr, 10);
            const double dAt = static_cast<double>(llCounter) / static_cast<double>(frequency.QuadPart) - dStarted;
            auto found = std::find_if(m_marks.begin(), m_marks.end(),
                                      [&](const std::pair<std::string, std::vector<double>>& mark)
                                      { return mark.first == szName; });
            if (found == m_marks.end())
            {
                m_marks.emplace_back(szName, std::vector<double>());
                found = m_marks.end() - 1;
            }
            found->second.push_back(dAt);
        }
        std::fclose(pFile);
        return dSeconds;
    }

    // Each mark's median time after the start, in the order the marks came.
    std::vector<TimingMark> Medians() const
    {
        std::vector<TimingMark> medians;
        for (const auto& mark : m_marks)
        {
            medians.push_back({mark.first, Median(mark.second)});
        }
        return medians;
    }

private:
    std::wstring m_path;
    std::vector<std::pair<std::string, std::vector<double>>> m_marks;
};

// Yorvane.exe, mAgicTV5's libraries and the floors copied into the scene's
// folder, as users install them: the stand-in beside the program. The folder.
std::wstring InstallInScene(const BenchScene& scene)
{
    const std::wstring from = ProgramFolder();
    const std::wstring app = scene.Folder() + L"app\\";
    ::CreateDirectoryW(app.c_str(), nullptr);
    for (const wchar_t* name : {L"Yorvane.exe", L"TvpAcs.dll", L"TvmCtl.dll", L"TvpCore.dll", L"TvmCore.dll",
                                L"minimal_messagebox.exe", L"floor_import.exe", L"floor_collision.exe"})
    {
        if (!::CopyFileW((from + name).c_str(), (app + name).c_str(), FALSE))
        {
            throw std::runtime_error("the programs of the start-up benchmark are not beside it");
        }
    }
    return app;
}

RunTimes Runs(const std::vector<double>& seconds)
{
    return {Median(seconds), Fastest(seconds)};
}

} // namespace

StartupFigures MeasureStartup(int nRuns)
{
    BenchScene scene;
    const std::wstring app = InstallInScene(scene);
    scene.WriteState(StateText(NextNewYear(), 0));
    const std::wstring file = scene.WriteFile(L"over.tvpid", OverProgramme());
    scene.LetStateSettle();

    // As a browser starts it: the program's path and the file's, quoted.
    const std::wstring yorvane = L"\"" + app + L"Yorvane.exe\" \"" + file + L"\"";
    const std::wstring minimal = L"\"" + app + L"minimal_messagebox.exe\"";
    const std::wstring floor = L"\"" + app + L"floor_import.exe\"";
    MarkFile marks(scene, L"Yorvane");
    MarkFile floorMarks(scene, L"floor");
    TimeToMessageBox(yorvane, scene.Folder(), kOverText); // warm-up
    TimeToMessageBox(minimal, scene.Folder(), kOverText);
    TimeToMessageBox(floor, scene.Folder(), kOverText);
    std::vector<double> yorvaneTimes;
    std::vector<double> minimalTimes;
    std::vector<double> floorTimes;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        yorvaneTimes.push_back(marks.Time(yorvane, scene.Folder(), kOverText));
        minimalTimes.push_back(TimeToMessageBox(minimal, scene.Folder(), kOverText));
        floorTimes.push_back(floorMarks.Time(floor, scene.Folder(), kOverText));
    }
    StartupFigures figures;
    figures.yorvane = Runs(yorvaneTimes);
    figures.minimal = Runs(minimalTimes);
    figures.floor = Runs(floorTimes);
    figures.nRuns = nRuns;
    figures.marks = marks.Medians();
    figures.floorMarks = floorMarks.Medians();
    return figures;
}

CollisionFigures MeasureCollision(int nRuns)
{
    BenchScene scene;
    const std::wstring app = InstallInScene(scene);
    const Minute first = NextNewYear();
    const int n = kCollisionReservations;
    scene.WriteState(StateText(first, n));
    scene.WriteSchedule(ScheduleLines(first, n));
    // Ten minutes into the last reservation, on its input (a station without
    // a preset takes the first input, which holds them all): the collision
    // check goes through the whole list.
    const Minute start = AddMinutes(first, 30LL * (n - 1) + 10);
    const std::wstring file = scene.WriteFile(L"collides.tvpid", Programme(start, AddMinutes(start, 30)));
    scene.LetStateSettle();

    const std::wstring yorvane = L"\"" + app + L"Yorvane.exe\" \"" + file + L"\"";
    const std::wstring floor = L"\"" + app + L"floor_collision.exe\"";
    const std::wstring floorTwice = floor + L" 2";
    MarkFile marks(scene, L"Yorvane");
    MarkFile floorMarks(scene, L"floor");
    MarkFile floorTwiceMarks(scene, L"floor-twice");
    const auto timeFloor = [&](MarkFile& markFile, const std::wstring& commandLine)
    {
        DWORD dwListed = 0;
        const double dSeconds = markFile.Time(commandLine, scene.Folder(), kCollisionText, &dwListed);
        if (dwListed != static_cast<DWORD>(n))
        {
            throw std::runtime_error("the walking floor did not list every reservation");
        }
        return dSeconds;
    };
    TimeToMessageBox(yorvane, scene.Folder(), kCollisionText); // warm-up
    timeFloor(floorMarks, floor);
    timeFloor(floorTwiceMarks, floorTwice);
    std::vector<double> yorvaneTimes;
    std::vector<double> floorTimes;
    std::vector<double> floorTwiceTimes;
    for (int nRun = 0; nRun < nRuns; ++nRun)
    {
        yorvaneTimes.push_back(marks.Time(yorvane, scene.Folder(), kCollisionText));
        floorTimes.push_back(timeFloor(floorMarks, floor));
        floorTwiceTimes.push_back(timeFloor(floorTwiceMarks, floorTwice));
    }
    CollisionFigures figures;
    figures.nReservations = n;
    figures.yorvane = Runs(yorvaneTimes);
    figures.floor = Runs(floorTimes);
    figures.floorTwice = Runs(floorTwiceTimes);
    figures.nRuns = nRuns;
    figures.marks = marks.Medians();
    figures.floorMarks = floorMarks.Medians();
    return figures;
}

} // namespace bench

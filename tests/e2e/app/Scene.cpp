#include "Scene.h"

#include "app/HandOffQueue.h"

#include "afx/Handles.h"

#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

const wchar_t kAppTitle[] = L"Yorvane";
const wchar_t kNewReservationTitle[] = L"新規予約";
const wchar_t kUpdateTitle[] = L"更新予約情報";
const wchar_t kPresetTableKey[] = L"Software\\I-O DATA\\Kilimanjaro\\TvpAcs\\ExtTable";

// Gives 0xFFFFFFFF when the station has no value or one that is not a REG_DWORD, so a stored
// 0xFFFFFFFF looks the same as none.
DWORD PresetOf(const wchar_t* station)
{
    DWORD value = 0xFFFFFFFF;
    DWORD cb = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, kPresetTableKey, station, RRF_RT_REG_DWORD, nullptr, &value, &cb) !=
        ERROR_SUCCESS)
    {
        return 0xFFFFFFFF;
    }
    return value;
}

namespace
{

const wchar_t kFoldersKey[] = L"Software\\Tollam\\Folders";

// Overwrites an existing target. It throws on failure, so that a test does not go on without a
// file it needs.
void Copy(const std::wstring& from, const std::wstring& to)
{
    if (!::CopyFileW(from.c_str(), to.c_str(), FALSE))
    {
        throw std::runtime_error("cannot copy a file into the scene");
    }
}

// How the paths of a tree measure, as far as it can be walked.
enum class TreePaths
{
    None,  // no such folder: nothing to remove
    Short, // every path shorter than MAX_PATH
    Long,  // one of MAX_PATH characters or more
    Unwalked,
};

// Uses the error_code overloads throughout, as RemoveTree runs in the scene's destructor, where an
// exception would end the process. The walk stops at the first long path: with MAX_PATH at 260,
// 259 characters still count as short and 260 as long.
TreePaths MeasureTree(const std::wstring& folder)
{
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec))
    {
        // A missing folder leaves ec clear; a set ec means the question itself could not be
        // answered.
        return ec ? TreePaths::Unwalked : TreePaths::None;
    }
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        if (it->path().native().size() >= MAX_PATH)
        {
            return TreePaths::Long;
        }
    }
    // A failed increment also ends the loop, so ec has to be looked at again before the tree may
    // be called short.
    return ec ? TreePaths::Unwalked : TreePaths::Short;
}

void RemoveTree(const std::wstring& folder)
{
    // Under Wine the shell's delete of a tree that holds a longer path
    // empties the process's current folder instead: such a scene stays, and
    // so does one that cannot be walked to tell.
    switch (MeasureTree(folder))
    {
    case TreePaths::None:
        return;
    case TreePaths::Long:
        std::fwprintf(stderr, L"scene folder left behind, it holds a path too long to remove: %ls\n", folder.c_str());
        return;
    case TreePaths::Unwalked:
        std::fwprintf(stderr, L"scene folder left behind, it cannot be walked: %ls\n", folder.c_str());
        return;
    case TreePaths::Short:
        break;
    }
    // SHFileOperation wants a list ended by two NULs.
    std::wstring from = folder;
    if (!from.empty() && from.back() == L'\\')
    {
        from.pop_back();
    }
    // This is the first NUL of the two; c_str() supplies the second.
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // Without this flag a prompt could hold up an unattended run.
    op.fFlags = FOF_NO_UI;
    ::SHFileOperationW(&op);
}

} // namespace

Scene::Scene(StandIn standIn)
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // A blank in the folder name: the program's path must survive it.
    m_folder = std::wstring(temp) + L"yorvane e2e " + std::to_wstring(::GetCurrentProcessId()) + L"-" +
               std::to_wstring(::GetTickCount64()) + L"\\";
    ::CreateDirectoryW(m_folder.c_str(), nullptr);
    ::CreateDirectoryW((m_folder + L"app").c_str(), nullptr);
    ::CreateDirectoryW((m_folder + L"standin").c_str(), nullptr);

    Copy(ui::ExecutableFolder() + L"Yorvane.exe", ProgramPath());
    if (standIn == StandIn::Present)
    {
        CopyStandIn(L"app");
    }
    ::SetEnvironmentVariableW(L"MAGICTV_STANDIN_DIR", (m_folder + L"standin").c_str());
    // The queue is the user's, not the scene's: an earlier scene's files
    // must not reach this one's program.
    RemoveTree(QueueFolder());
}

Scene::~Scene()
{
    // The flag, not an empty m_path, tells whether to restore, since the PATH may have been empty
    // before.
    if (m_pathChanged)
    {
        ::SetEnvironmentVariableW(L"PATH", m_path.c_str());
    }
    if (m_dataRedirected)
    {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kFoldersKey, L"Datas");
    }
    for (const std::wstring& station : m_stations)
    {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, station.c_str());
    }
    ::SetEnvironmentVariableW(L"MAGICTV_STANDIN_DIR", nullptr);
    RemoveTree(m_folder);
    RemoveTree(QueueFolder());
}

std::wstring Scene::QueueFolder()
{
    return handoff::QueueFolder().GetString();
}

// Creates just the last folder of the path, so for "a\b\Yorvane.exe" the folder "a" must exist
// already.
std::wstring Scene::CopyProgram(const std::wstring& relativePath) const
{
    const std::wstring to = m_folder + relativePath;
    ::CreateDirectoryW(to.substr(0, to.find_last_of(L'\\')).c_str(), nullptr);
    Copy(ui::ExecutableFolder() + L"Yorvane.exe", to);
    return to;
}

// Returns the folder without a closing backslash, in a form that can go straight into
// PrependToPath.
std::wstring Scene::CopyStandIn(const std::wstring& folder) const
{
    std::wstring to = m_folder + folder;
    ::CreateDirectoryW(to.c_str(), nullptr);
    if (!to.empty() && to.back() == L'\\')
    {
        to.pop_back();
    }
    const std::wstring built = ui::ExecutableFolder();
    // The two libraries with the helpers they load from their own folder.
    for (const wchar_t* name : {L"TvpAcs.dll", L"TvmCtl.dll", L"TvpCore.dll", L"TvmCore.dll"})
    {
        Copy(built + name, to + L"\\" + name);
    }
    return to;
}

void Scene::PrependToPath(const std::wstring& entries)
{
    wchar_t path[32767] = {};
    const DWORD cch = ::GetEnvironmentVariableW(L"PATH", path, 32767);
    // The call returns the size needed when the buffer is too small and 0 when there is no PATH;
    // both cases count as empty here.
    const std::wstring old(path, cch < 32767 ? cch : 0);
    // Only the first call saves the PATH. After calls with "A" and then "B" it reads "B;A;old",
    // and the destructor still goes back to "old".
    if (!m_pathChanged)
    {
        m_path = old;
        m_pathChanged = true;
    }
    ::SetEnvironmentVariableW(L"PATH", (entries + L";" + old).c_str());
}

void Scene::WriteState(const standin::State& state) const
{
    WriteFile(L"standin\\state.txt", standin::FormatState(state));
}

standin::State Scene::ReadState() const
{
    standin::State state;
    std::wstring error;
    if (!standin::ParseState(ReadFile(L"standin\\state.txt"), state, error))
    {
        throw std::runtime_error("the stand-in's state file has a fault: " + standin::WideToUtf8(error));
    }
    return state;
}

std::wstring Scene::WriteFile(const std::wstring& name, const std::string& bytes) const
{
    const std::wstring path = m_folder + name;
    // Binary mode keeps the bytes as given, with no line feed turned into CR LF.
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

// The argument is appended as it stands, so the caller must quote one that holds blanks.
bool Scene::Start(ui::Process& process, const std::wstring& argument, const std::wstring& program) const
{
    std::wstring cmd = L"\"" + (program.empty() ? ProgramPath() : program) + L"\"";
    if (!argument.empty())
    {
        cmd += L" " + argument;
    }
    // Started from the scene's folder, as a browser starts a handler from its
    // own folder.
    return process.Start(cmd, m_folder.c_str());
}

std::string Scene::ReadFile(const std::wstring& name) const
{
    // Shared for writing and deleting too, as the stand-in reads its state:
    // the stand-in replaces that file by a rename, which fails while another
    // process holds it open without sharing its deletion.
    const afx::KernelHandle file(::CreateFileW((m_folder + name).c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file)
    {
        // A file that cannot be opened reads the same as an empty one.
        return bytes;
    }
    char buffer[4096];
    DWORD got = 0;
    // The global function is meant, which the member of the same name would hide. Success with
    // zero bytes marks the end of the file.
    while (::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
    {
        bytes.append(buffer, got);
    }
    return bytes;
}

void Scene::RedirectDataFolder()
{
    const std::wstring data = m_folder + L"data";
    ::CreateDirectoryW(data.c_str(), nullptr);
    // The size is in bytes and includes the closing NUL: 10 characters give 22.
    const DWORD cb = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    if (::RegSetKeyValueW(HKEY_CURRENT_USER, kFoldersKey, L"Datas", REG_SZ, data.c_str(), cb) != ERROR_SUCCESS)
    {
        throw std::runtime_error("cannot redirect the data folder");
    }
    m_dataRedirected = true;
}

// Removes the value now, so the test starts without one, and notes the station so the destructor
// removes whatever is written there later.
void Scene::ForgetStation(const std::wstring& station)
{
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kPresetTableKey, station.c_str());
    m_stations.push_back(station);
}

HWND Scene::StartToMainDialog(ui::Process& process) const
{
    return Start(process) ? WaitForMainDialog() : nullptr;
}

// The program's message boxes bear the same title as the main dialog, so the title alone would not
// tell them apart.
HWND WaitForMainDialog()
{
    return ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, [](HWND hwnd) { return !ui::IsMessageBox(hwnd); });
}

namespace
{

// Leaves seconds, milliseconds and the day of the week at zero: 21:30:45 becomes 21:30:00.
SYSTEMTIME Minute(const SYSTEMTIME& t)
{
    SYSTEMTIME minute = {};
    minute.wYear = t.wYear;
    minute.wMonth = t.wMonth;
    minute.wDay = t.wDay;
    minute.wHour = t.wHour;
    minute.wMinute = t.wMinute;
    return minute;
}

} // namespace

standin::Reservation OnFirstInput(DWORD dwId, const SYSTEMTIME& start, const SYSTEMTIME& end, const std::wstring& title)
{
    standin::Reservation r;
    r.dwReserveID = dwId;
    r.channel.wChannelNo = 1;
    r.channel.dwChannel = 0x0101;
    r.channel.strName = L"外部入力1";
    r.stStart = Minute(start);
    r.stEnd = Minute(end);
    r.dwMode = 2;
    r.strTitle = title;
    return r;
}

// Text without an empty line comes back whole, because find then gives npos.
std::wstring FirstParagraph(const std::wstring& text)
{
    return text.substr(0, text.find(L"\n\n"));
}

// Looks for windows about every 50 ms and adds each one's text to shown before pressing its
// button. The result is false if the program still runs when the 60 seconds are over. Within one
// pass message boxes come first, then update dialogs, then new reservations, whatever order they
// opened in.
bool AnswerUntilExit(ui::Process& yorvane, const ImportAnswers& answers, std::vector<std::wstring>& shown)
{
    bool ended = false;
    for (const ULONGLONG deadline = ::GetTickCount64() + 60000; !ended && ::GetTickCount64() < deadline;)
    {
        ended = yorvane.WaitForExit(50);
        for (HWND box : ui::FindWindows(kAppTitle))
        {
            if (ui::IsMessageBox(box))
            {
                shown.push_back(FirstParagraph(ui::MessageBoxText(box)));
                ui::PressButton(box, IDOK);
                // Waiting here keeps the next pass from finding the same box and recording it
                // twice.
                ui::WaitForWindowGone(box, kWindowTimeoutMs);
            }
        }
        for (HWND dialog : ui::FindWindows(kUpdateTitle))
        {
            // Shown once its controls are filled.
            if (!::IsWindowVisible(dialog))
            {
                continue;
            }
            shown.push_back(L"更新: " + ui::ControlText(dialog, answers.updateShownBy));
            ui::PressButton(dialog, answers.updateButton);
            ui::WaitForWindowGone(dialog, kWindowTimeoutMs);
        }
        // Otherwise a new reservation window is neither recorded nor closed.
        if (!answers.cancelNewReservation)
        {
            continue;
        }
        for (HWND window : ui::FindWindows(kNewReservationTitle))
        {
            shown.push_back(kNewReservationTitle);
            ui::PressButton(window, IDCANCEL);
            ui::WaitForWindowGone(window, kWindowTimeoutMs);
        }
    }
    return ended;
}

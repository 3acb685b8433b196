// The scene of one end-to-end test: a folder of its own holding a copy of
// Yorvane.exe (and, when asked, the stand-in's libraries beside it), the
// stand-in's state folder, and the environment that points the stand-in there.
// Everything is removed when the test ends.
#pragma once

#include "State.h"
#include "driver/UiDriver.h"
#include "resource.h"

#include <string>
#include <vector>

class Scene
{
public:
    enum class StandIn
    {
        Absent,  // no TvpAcs.dll or TvmCtl.dll anywhere the program looks
        Present, // both beside Yorvane.exe
    };

    explicit Scene(StandIn standIn);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Copies the stand-in's two libraries and their helpers into a folder of the scene ("" for
    // the scene's own, the folder programs are started in), made when
    // missing; returns the folder without a trailing backslash.
    std::wstring CopyStandIn(const std::wstring& folder) const;
    // Puts the entries before the test's PATH, which the programs it starts
    // inherit, until the scene ends.
    void PrependToPath(const std::wstring& entries);

    // Writes the stand-in's state file through the stand-in's own writer.
    void WriteState(const standin::State& state) const;
    // The stand-in's state file read by its own parser; throws when the file
    // holds a fault.
    standin::State ReadState() const;
    // Writes a file into the scene's folder and returns its full path.
    std::wstring WriteFile(const std::wstring& name, const std::string& bytes) const;
    // The bytes of a file in the scene's folder; empty when it cannot be read.
    std::string ReadFile(const std::wstring& name) const;

    // Points the family's data folder (HKCU "Software\Tollam\Folders",
    // value "Datas") at the scene's "data" folder until the scene ends.
    void RedirectDataFolder();
    // Removes the station's entry from mAgicTV5's preset table now and when
    // the scene ends.
    void ForgetStation(const std::wstring& station);

    // Where later starts leave the files their running copy did not take in
    // time; emptied when a scene begins and when it ends.
    static std::wstring QueueFolder();

    const std::wstring& Folder() const { return m_folder; }
    std::wstring ProgramPath() const { return m_folder + L"app\\Yorvane.exe"; }

    // Starts Yorvane.exe as the file association does: the program's path in
    // quotes, then the argument (already quoted by the caller where wanted);
    // or another copy of the program, by its full path.
    bool Start(ui::Process& process, const std::wstring& argument = std::wstring(),
               const std::wstring& program = std::wstring()) const;
    // Copies Yorvane.exe to a path inside the scene's folder ("copy\yorvane.exe"),
    // making its folder; returns the full path.
    std::wstring CopyProgram(const std::wstring& relativePath) const;
    // Starts Yorvane.exe without an argument and waits for its main dialog;
    // null when it did not start or showed no dialog in time.
    HWND StartToMainDialog(ui::Process& process) const;

private:
    std::wstring m_folder; // with a trailing backslash
    bool m_dataRedirected = false;
    bool m_pathChanged = false;
    std::wstring m_path;
    std::vector<std::wstring> m_stations;
};

// The main dialog and the messages of the program carry this title.
extern const wchar_t kAppTitle[];
// mAgicTV5's window of a new reservation, and the program's update dialog.
extern const wchar_t kNewReservationTitle[];
extern const wchar_t kUpdateTitle[];
// Waits for the program's main dialog: a window titled Yorvane that is not
// one of its message boxes.
HWND WaitForMainDialog();
// The sentence a message of the program begins with, which says what
// happened: its text up to the first empty line.
std::wstring FirstParagraph(const std::wstring& text);
// Generous bounds: a cold Wine may take seconds to start a program.
constexpr DWORD kWindowTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 20000;

// How AnswerUntilExit answers the windows of a running import.
struct ImportAnswers
{
    // The button that answers an update dialog.
    int updateButton = IDCANCEL;
    // The update dialog's control whose text stands for the dialog in what
    // was shown, after "更新: ".
    int updateShownBy = IDC_CUR_TITLE;
    // Whether mAgicTV5's window of a new reservation is cancelled too (shown
    // as its title); left to the stand-in's own answer otherwise.
    bool cancelNewReservation = false;
};
// Answers every message box of the program with OK, and its update dialogs
// and mAgicTV5's windows as answers says, until the program ends (a minute
// at most). shown gets what was shown, in turn: a message's first sentence,
// "更新: " and a control's text for an update dialog, mAgicTV5's window's
// title. False when the program did not end.
bool AnswerUntilExit(ui::Process& yorvane, const ImportAnswers& answers, std::vector<std::wstring>& shown);
// mAgicTV5's preset table: one REG_DWORD per station under HKCU.
extern const wchar_t kPresetTableKey[];
// The input mAgicTV5's preset table holds for the station; 0xFFFFFFFF when it
// holds none.
DWORD PresetOf(const wchar_t* station);

// A reservation of the stand-in on its first input (0x0101, "外部入力1"), of
// mode 2, from the start's minute to the end's: the times as a state file
// gives them, with no seconds, milliseconds or weekday.
standin::Reservation OnFirstInput(DWORD dwId, const SYSTEMTIME& start, const SYSTEMTIME& end,
                                  const std::wstring& title);

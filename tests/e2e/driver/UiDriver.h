// Drives the windows of other processes for end-to-end tests: find a top-level
// window by title within a time bound, read texts, press buttons, type into
// edit controls, close windows, and start and wait for programs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace ui
{

// Every top-level window whose title is exactly `title`.
std::vector<HWND> FindWindows(const wchar_t* title);

// Waits until a top-level window with this title exists (and, when `match` is
// given, satisfies it); null after timeoutMs.
HWND WaitForWindow(const wchar_t* title, DWORD timeoutMs, bool (*match)(HWND) = nullptr);

// Waits until the window is gone; false after timeoutMs.
bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs);

std::wstring WindowText(HWND hwnd);
std::wstring ControlText(HWND dialog, int id);
// The texts of every child window, in Z order.
std::vector<std::wstring> ChildTexts(HWND dialog);

// A message box is a dialog whose message sits in the static control 0xFFFF.
bool IsMessageBox(HWND hwnd);
std::wstring MessageBoxText(HWND box);
// True when the box shows an icon (a static control with SS_ICON).
bool HasIcon(HWND box);

// Presses an enabled button: its dialog gets the command a click sends. Does
// not wait for what the press starts.
bool PressButton(HWND dialog, int id);
bool SetEditText(HWND dialog, int id, const std::wstring& text);
void Close(HWND hwnd);

// A program started as a browser starts a handler: one command line.
class Process
{
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Start(const std::wstring& commandLine, const wchar_t* currentDirectory = nullptr);
    // True when the process ended within timeoutMs.
    bool WaitForExit(DWORD timeoutMs);
    DWORD ExitCode() const;
    DWORD Id() const { return m_info.dwProcessId; }
    void Kill();

private:
    PROCESS_INFORMATION m_info = {};
};

// The folder of the running executable, with a trailing backslash.
std::wstring ExecutableFolder();

} // namespace ui

// Where the stand-in keeps its state and how it gets at it: the folder named
// by MAGICTV_STANDIN_DIR (default: "mAgicTV5 Stand-in" in the user's
// application data folder), the state file in it, a lock shared by both
// libraries and every process, atomic rewrites, and the optional call log.
#pragma once

#include "State.h"

#include <string>

namespace standin
{

std::wstring StateFolder();
std::wstring StatePath();
std::wstring CallLogPath();

// Reads the state file as it stands, without the lock and without creating
// anything: for the libraries' start-up, which must not wait or write. False
// when there is no readable, valid file.
bool PeekState(State& state);

// One entry point's access to the state: holds the lock from construction to
// destruction.
class Session
{
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the state; a missing file is created with the default scene.
    // False, with the reason written to the standard error, when the file
    // cannot be read or written or is invalid.
    bool Load(State& state);
    // Replaces the file in one step: a new file written beside it, then
    // moved over it, so that the file is always the old or the new state.
    bool Save(const State& state);
    // Appends one line to the call log.
    void Log(const std::string& line);

private:
    HANDLE m_hMutex;
    bool m_bLocked;
};

// Writes a line to the standard error, where a test run shows it.
void ReportError(const std::wstring& message);

} // namespace standin

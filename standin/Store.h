// Where the stand-in keeps its state and how it gets at it: the folder named
// by MAGICTV_STANDIN_DIR (default: "mAgicTV5 Stand-in" in the user's
// application data folder), the state file in it, a lock shared by both
// libraries and every process, atomic rewrites, and the optional call log.
//
// The parsed state is kept in memory from call to call, one copy per library
// in each process: a call parses the file again only when it has changed. A
// change shows in the file's size or last-write time; a rewrite that keeps
// both (within the file system's time resolution) is caught by comparing the
// file's bytes, which a call does as long as the file's last write is too
// recent for its time to tell.
#pragma once

#include "State.h"

#include <string>

namespace standin
{

std::wstring StateFolder();
std::wstring StatePath();
std::wstring CallLogPath();

// The state file as it stands, read without the lock and without creating
// anything: for the libraries' start-up, which must not wait or write. Null
// when there is no readable, valid file; valid until the next call.
const State* PeekState();

// One entry point's access to the state. A session holds this process's lock
// (over the kept state) for its whole length. The lock that all processes
// share, a named mutex, costs calls to the system at every turn: a session
// takes it only to read the file (when its size and time do not show the
// kept state to be current) or to change it, and holds it from then on. A
// read-change-write that must not be overtaken takes it from the start
// (Access::Change).
class Session
{
public:
    enum class Access
    {
        Read,   // the shared lock from the first change on
        Change, // the shared lock from the start
    };
    explicit Session(Access access = Access::Read);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The state as the file holds it, its reservations in the order of their
    // IDs; a missing file is created with the default scene. Null, with the
    // reason written to the standard error, when the file cannot be read or
    // written or is invalid. It is the kept state itself, valid until the
    // session ends: a caller that changes it saves it, or forgets it.
    State* Current();
    // A copy of the current state; false as Current is null.
    bool Load(State& state);
    // Saves a change made to the current state, provided that the file still
    // holds what that state was read from. Stale when another process (or a
    // test) has rewritten it meanwhile: the kept state is forgotten, the
    // shared lock is held from now, and the caller reads the state again and
    // makes its change anew.
    enum class SaveResult
    {
        Saved,
        Stale,
        Failed, // reported; the kept state is forgotten
    };
    SaveResult SaveChange(const State& state);
    // Replaces the file in one step, under the shared lock: a new file
    // written beside it, then moved over it, so that the file is always the
    // old or the new state. The state saved becomes the kept one.
    bool Save(const State& state);
    // Drops the kept state, which then holds a change that is not in the
    // file: the next call reads the file again.
    void Forget();
    // Appends one line to the call log.
    void Log(const std::string& line);

private:
    bool TakeSharedLock();

    HANDLE m_hMutex;
    bool m_bLocked;
};

// Writes a line to the standard error, where a test run shows it.
void ReportError(const std::wstring& message);

} // namespace standin

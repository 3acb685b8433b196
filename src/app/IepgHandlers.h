// Registration of this program for both iEPG file kinds: the open command of
// the types "tvpifile" and "tvpidfile", which the family's tools and the
// browsers know by name, and this program as a candidate that Windows' own
// settings offer (OpenWithProgids, Capabilities, RegisteredApplications).
//
// Since Windows 8 no program can make itself the default: the user's choice
// under Explorer's FileExts wins over every class key. So the registration
// writes for this user always (HKEY_CURRENT_USER\Software\Classes, which
// needs no rights and takes precedence over the machine's classes, so this
// user's older keys cannot shadow it), machine-wide in addition where the
// machine's classes may be written, and then asks which program Windows will
// really open each kind with.
#pragma once

#include "afx/String.h"
#include "afx/Types.h"

// Where the registration took hold.
enum class IepgRegistration
{
    ThisUserAndMachine, // every key for this user and in the machine's classes
    ThisUser,           // every key for this user; the machine's classes were refused
    // Every key in the machine's classes, but this user's own were refused:
    // whatever this user has there takes precedence.
    MachineOnly,
    Failed,        // neither place took every key
    TemporaryCopy, // not tried: the program runs from the temporary folder
};

// What unregistering did in each place. A place where nothing of Yorvane's
// was found counts as removed.
struct IepgUnregistration
{
    bool bThisUser; // this user's keys of Yorvane are gone
    bool bMachine;  // the machine's keys of Yorvane are gone
};

// Where Yorvane stands as a registered application now.
struct IepgPlaces
{
    bool bThisUser;
    bool bMachine;
};

// The program Windows opens a kind with for this user.
struct IepgOpener
{
    enum class Kind
    {
        Yorvane, // this copy of Yorvane
        Other,   // another program, or another copy of Yorvane
        None,    // nothing: Windows asks the user
    };
    Kind kind;
    CString strProgram; // the program's full path, for Other and Yorvane
};

// The name Yorvane has under RegisteredApplications; the settings page takes it.
extern const wchar_t kRegisteredAppName[];

// This executable's full path, however long.
CString ThisProgramPath();

// Whether the program lies in the system's temporary folder (Explorer runs a
// program inside a zip from %TEMP%\Temp1_<zip>\; the folder is emptied later).
bool IsInTemporaryFolder(const CString& strProgram);

// Registers the program for both kinds, for this user and machine-wide where
// it may; tells the shell that file associations changed when any place took
// every key. A program in the temporary folder registers nothing.
IepgRegistration RegisterIepgHandlers(const CString& strProgram);

// Removes what a registration of Yorvane wrote, for this user and in the
// machine's classes where it may, and puts back the extension's type that the
// registration replaced. Other programs' keys and values stay.
IepgUnregistration UnregisterIepgHandlers(const CString& strProgram);

// Whether Yorvane is listed under RegisteredApplications for this user and
// for the machine.
IepgPlaces RegisteredPlaces();

// The one question "which program opens this kind for this user": the open
// command Windows will run for a file of the extension, empty when it runs
// none. The user's choice (Explorer's UserChoice) comes first, as it does on
// Windows 8 and later; then the system's own association query; then this
// user's classes and the machine's, read directly, where the system does not
// merge them.
CString OpeningCommand(LPCWSTR lpszExtension);

// OpeningCommand's answer for the extension, taken apart against this
// program's path.
IepgOpener OpenerOf(LPCWSTR lpszExtension, const CString& strProgram);

// The program an open command runs: the text in the quotes it begins with, or
// its first word.
CString ProgramOfCommand(const CString& strCommand);

// Windows' default-apps settings page: on Windows 11 (build 22000 on) the page
// of Yorvane as registered for this user or for the machine, before it the
// general page.
CString DefaultAppsPage(DWORD dwBuild, bool bThisUser);

// The keys of both kinds under one classes key: the machine's or this user's
// "Software\Classes". FALSE when either writer could not write one of its
// values; the other writer runs all the same.
BOOL RegisterIepgHandlersUnder(HKEY hClasses, LPCWSTR lpszCommand);

// The analog kind: the open command of "tvpifile" and the type as a candidate
// of ".tvpi". FALSE at the first value that cannot be written.
BOOL RegisterTvpiCommand(HKEY hClasses, LPCWSTR lpszCommand);

// The digital kind: the extension, the file type with its description, the
// flag that lets a browser open a downloaded file, the open command, the type
// as a candidate of ".tvpid" and the MIME type. FALSE at the first value that
// cannot be written; what was written before stays.
BOOL RegisterTvpidType(HKEY hClasses, LPCWSTR lpszCommand);

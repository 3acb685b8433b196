// Registration of this program as the open command of both iEPG file kinds:
// machine-wide in the machine's classes (HKEY_LOCAL_MACHINE\Software\Classes,
// which takes administrator rights), or, when that is refused, for this user
// in HKEY_CURRENT_USER\Software\Classes, which needs none.
//
// Windows shows the two merged as HKEY_CLASSES_ROOT, where this user's keys
// take precedence, and a write through HKEY_CLASSES_ROOT goes to this user's
// copy of a key that this user has. So the machine's classes are opened by
// their own name, and a machine-wide registration removes this user's own
// keys of an earlier registration of Yorvane: one registration is in force.
#pragma once

#include "afx/Types.h"

// Where the registration took hold.
enum class IepgRegistration
{
    MachineWide, // every key in the machine's classes; no key of this user's own names Yorvane
    // Every key in the machine's classes, but this user's own earlier
    // registration of Yorvane could not be removed: for this user it stays
    // in force.
    MachineWideUserKept,
    ThisUser, // the machine's classes were refused; every key for this user
    Failed,   // neither place took every key
};

// Writes the open command of both kinds with this executable's path, first
// machine-wide, then, when a key there is refused, for this user; and tells the
// shell that file associations changed when either took every key.
IepgRegistration RegisterIepgHandlers();

// The keys of both kinds under one classes key: the machine's or this user's
// "Software\Classes". FALSE when either writer could not create or open one
// of its keys; the other writer runs all the same.
BOOL RegisterIepgHandlersUnder(HKEY hClasses, LPCWSTR lpszCommand);

// The open command of the analog kind ("tvpifile"). FALSE when its key cannot
// be created or opened.
BOOL RegisterTvpiCommand(HKEY hClasses, LPCWSTR lpszCommand);

// The digital kind: the extension, the file type with its description, the
// flag that lets a browser open a downloaded file, the open command and the
// MIME type. FALSE at the first key that cannot be created or opened; what was
// written before stays.
BOOL RegisterTvpidType(HKEY hClasses, LPCWSTR lpszCommand);

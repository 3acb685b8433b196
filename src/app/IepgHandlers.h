// Registration of this program as the open command of both iEPG file kinds:
// machine-wide under HKEY_CLASSES_ROOT (which takes administrator rights), or,
// when that is refused, for this user under HKEY_CURRENT_USER\Software\Classes,
// the per-user view of the same keys that needs no rights.
#pragma once

#include "afx/Types.h"

// Where the registration took hold.
enum class IepgRegistration
{
    MachineWide, // every key under HKEY_CLASSES_ROOT
    ThisUser,    // the machine-wide keys were refused; every key for this user
    Failed,      // neither place took every key
};

// Writes the open command of both kinds with this executable's path, first
// machine-wide, then, when a key there is refused, for this user; and tells the
// shell that file associations changed when either took every key.
IepgRegistration RegisterIepgHandlers();

// The keys of both kinds under one root: HKEY_CLASSES_ROOT, or this user's
// "Software\Classes" key. FALSE when either writer could not create or open
// one of its keys; the other writer runs all the same.
BOOL RegisterIepgHandlersUnder(HKEY hClasses, LPCWSTR lpszCommand);

// The open command of the analog kind ("tvpifile"). FALSE when its key cannot
// be created or opened.
BOOL RegisterTvpiCommand(HKEY hClasses, LPCWSTR lpszCommand);

// The digital kind: the extension, the file type with its description, the
// flag that lets a browser open a downloaded file, the open command and the
// MIME type. FALSE at the first key that cannot be created or opened; what was
// written before stays.
BOOL RegisterTvpidType(HKEY hClasses, LPCWSTR lpszCommand);

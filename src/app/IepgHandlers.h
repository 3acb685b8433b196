// Registration of this program as the open command of both iEPG file kinds,
// under HKEY_CLASSES_ROOT (machine-wide: it takes administrator rights).
#pragma once

#include "afx/Types.h"

// Writes the open command of both kinds with this executable's path. FALSE
// when either writer could not create or open one of its keys; the other
// writer runs all the same.
BOOL RegisterIepgHandlers();

// The open command of the analog kind ("tvpifile"). FALSE when its key cannot
// be created or opened.
BOOL RegisterTvpiCommand(LPCWSTR lpszCommand);

// The digital kind: the extension, the file type with its description, the
// flag that lets a browser open a downloaded file, the open command and the
// MIME type. FALSE at the first key that cannot be created or opened; what was
// written before stays.
BOOL RegisterTvpidType(LPCWSTR lpszCommand);

// What the environment gives the program: the bounds of its waits, which
// tests shorten, and the folders of the user's profile.
#pragma once

#include "afx/String.h"
#include "afx/Types.h"

#include <shlobj.h>

namespace afx
{

// The bound a test may shorten through an environment variable: its value in
// milliseconds when it holds a decimal number no greater than dwBound, else
// dwBound. Never longer than dwBound, so a stray variable cannot make a wait
// endless.
DWORD ShortenedBound(const wchar_t* pszVariable, DWORD dwBound);

// A folder of the user's profile: the one the environment variable names
// when it holds an absolute path, else the shell's known folder; empty when
// neither tells. Windows sets APPDATA and LOCALAPPDATA at logon from the
// profile's own folders, which the shell gives too; reading the variable
// spares a start the loading of the shell's libraries (shell32 and ole32),
// which a start with one file otherwise pays for this alone.
CString ProfileFolder(const wchar_t* pszVariable, REFKNOWNFOLDERID rFolder);
// The shell's known folder, whatever the length of its path; empty when the
// shell cannot tell. Its existence is not checked, nor is it created.
CString KnownFolder(REFKNOWNFOLDERID rFolder);

} // namespace afx

// Where the program finds the libraries it loads at run time. A browser starts
// an iEPG handler from its download folder, where anyone may have put a file:
// the current folder is never searched, neither for a library nor for what
// that library loads in turn.
#pragma once

#include "afx/Handles.h"
#include "afx/String.h"
#include "afx/Types.h"

#include <vector>

namespace afx
{

// Takes the current folder out of the process's library search: what the
// process and its libraries load by name comes from the program's folder and
// the system's. Call once, first thing at start-up.
void RestrictLibrarySearch();

// Loads a library by its file name from the folder of the running program,
// else from each absolute folder of PATH in order, never from the current
// folder (PATH entries that are empty, relative or the current folder are
// passed over). Its dependencies are looked for in its own folder and the
// system's. A library found through PATH keeps its folder in the process's
// search, so that it finds the helpers it loads later by bare name (unless that
// folder is the current one). Empty when no folder holds one that loads.
LibraryModule LoadLibraryFromProgramOrPath(LPCWSTR pszFileName);

// The folders LoadLibraryFromProgramOrPath looks in, in its order and each
// once, as absolute paths without a trailing separator: the running
// program's, then those of PATH that it does not pass over. For telling the
// user where a library was looked for.
std::vector<CString> LibrarySearchFolders();

} // namespace afx

// What a file that is no iEPG document looks like from its first bytes, so
// that the user can be told what went wrong with it.
#pragma once

#include "afx/String.h"

enum class FileLook
{
    Missing,    // no file at that path
    NotOpened,  // there, but it cannot be opened (held by another program, no rights)
    ReadFailed, // opened, and reading it failed part-way
    Empty,      // no bytes
    WebPage,    // an HTML page: the TV guide's page saved instead of its iEPG link
    Other,      // some other content, or an iEPG file of a kind or version not known
};

// Opens the file and looks at its first bytes.
FileLook LookAtFile(const CString& strPath);

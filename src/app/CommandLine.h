// The iEPG files a start names on its command line.
#pragma once

#include "afx/String.h"

#include <vector>

// The paths of the command line, in the order given. Explorer ("Send to", or
// several files dropped on the program) passes several paths, each in quotes
// where it has blanks; they are split as Windows splits a command line. A
// command line whose whole text, without its quotes, names an existing file
// stays one path, so that a path with blanks passed without quotes still
// works. The switch of IsUnregisterCommand is no path. Each path is made full against the current folder: a later start
// hands its paths to a running copy whose folder may be another. Empty for an
// empty command line.
std::vector<CString> FilesOfCommandLine(const CString& strCmdLine);

// Whether the command line is the switch that removes Yorvane's registration:
// "/unregister" alone, in any case, without quotes. A quoted "/unregister" is
// a file's name, as a browser or Explorer quotes every path it passes, and a
// path is never taken for the switch.
bool IsUnregisterCommand(const CString& strCmdLine);

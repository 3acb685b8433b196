// The files a later start could not hand over in time: its running copy's
// thread did not answer within the bound (inside a long mAgicTV5 call, or
// hung). The later start leaves them in a folder of this user's; the running
// copy takes them as soon as its thread is free, or the next start does when
// the running copy ended without them.
//
// Each start's files are one entry: written under a name of its own that no
// taker looks at, then renamed into place whole, so a taker never reads half
// an entry. A taker claims an entry by opening it alone, and it goes when
// the taker lets it go: of two takers only one reads it, so no entry is
// imported twice. The folder lies in this user's local application data,
// which processes below medium integrity cannot write: an entry holds paths
// and nothing else, as an offer does.
#pragma once

#include "afx/String.h"
#include "afx/Types.h"

#include <vector>

namespace handoff
{

// "%LOCALAPPDATA%\Yorvane\HandOff", without a trailing backslash; empty when
// the system does not say where that is.
CString QueueFolder();

// Leaves the paths in the folder as one entry, making the folder where it is
// missing. False, with the system's error code, when it could not.
bool QueueFiles(const CString& strFolder, const std::vector<CString>& paths, DWORD& dwError);

// Claims every entry of the folder, oldest first, and returns their paths in
// that order. An entry that is not one of this program's is removed unread.
std::vector<CString> TakeQueuedFiles(const CString& strFolder);

} // namespace handoff

// The hand-off of iEPG files from a later start to the running copy.
//
// The running copy's main dialog carries the caption "Yorvane", the system's
// dialog class and a window property that marks it as ready to take files,
// whatever either copy's file is called. The later start sends it one
// WM_COPYDATA, marked, holding a claim name and the paths, each ended by a
// null, and waits for the answer within a time bound.
//
// The claim settles who owns the files when the answer comes too late: it is a
// semaphore of one count that the later start creates before sending, under a
// name with 128 random bits, new (an object of that name already there is
// never taken for it), so that no other process can make it first. The
// running copy takes the files only by taking that count; a later start whose
// send failed or timed out takes it back itself, and then the files are its
// own to report. So a file is imported by the running copy or reported by the
// later start, never both and never neither.
//
// An older sender (an earlier version of the program) hands its command line
// over as it is, unmarked (dwData 0), and waits in SendMessageW without ever
// sending it again: it has no claim, and needs none.
#pragma once

#include "afx/Handles.h"
#include "afx/String.h"

#include <functional>
#include <vector>

namespace handoff
{

// The caption of the main dialog and of every message of the program.
extern const wchar_t kCaption[];

// The system's message filter of one window (ChangeWindowMessageFilterEx).
using MessageFilter = BOOL(WINAPI*)(HWND, UINT, DWORD, PCHANGEFILTERSTRUCT);

// Marks the running copy's main dialog as taking files, or no longer. Marked,
// it lets the hand-off's messages through from processes of a lower
// integrity level (a normal start beside a copy run as administrator), which
// the system otherwise drops: they carry nothing but paths, and an offer's
// claim, which only the user's own processes may take.
void MarkTaking(HWND hDialog, bool bTaking, MessageFilter filter = ::ChangeWindowMessageFilterEx);

// Posted to the taking dialogs once a later start has left files in the
// queue (HandOffQueue.h): the running copy takes them when its thread is free.
// 0 when the system gave no message number.
UINT QueuedMessage();

// The main dialogs of running copies that take files, topmost first.
std::vector<HWND> FindTakingDialogs();

// What a later start's offer came to.
enum class Offer
{
    Taken,    // the running copy owns the files now
    Refused,  // this window took nothing; another may
    NoAnswer, // no answer within the time; the files are still the sender's
};

// Offers the paths (none is allowed) to one dialog, waiting at most
// timeoutMs for its answer. Lets the receiver come to the front.
Offer OfferFiles(HWND hDialog, const std::vector<CString>& paths, DWORD timeoutMs);

// The receiving side: the paths of a marked offer, once the claim is taken.
// False, and nothing taken, for data that is not an offer of this program or
// whose sender has taken its files back.
bool TakeOffer(const COPYDATASTRUCT* pData, std::vector<CString>& paths);

// The receiving side of an older sender: its command line, read no further
// than the bytes sent. False for data that is no such command line.
bool TakeCommandLine(const COPYDATASTRUCT* pData, CString& strCommandLine);

// Creates an offer's claim under the first name from nextName that names no
// object yet (a few are tried); strName is that name. Empty when none is new,
// nextName gives an empty name, or the system refuses.
afx::KernelHandle CreateClaim(const std::function<CString()>& nextName, CString& strName);

} // namespace handoff

// The security of the named objects that every copy of the program shares
// with this user's other copies: the single-instance mutex and the hand-off's
// claims. A copy started with administrator rights would otherwise make them
// with its elevated token's defaults (the Administrators group, a high label),
// which this user's normal processes cannot open.
//
// The descriptor names this user as owner and grants this user alone; its
// medium integrity label lets this user's medium-level processes in, and
// keeps every lower-level process from reading, changing or waiting on the
// object (a wait would take a claim's count).
#pragma once

#include "afx/Handles.h"
#include "afx/String.h"

namespace afx
{

// The descriptor in the system's text form for a user's SID in its text form.
CString UserObjectSddl(const wchar_t* pszUserSid);

// This process's user's descriptor, made once; null when the system cannot
// say who the user is or refuses the text.
SECURITY_ATTRIBUTES* UserObjectSecurity();

// Creates or opens a named mutex (never owned) or semaphore with the
// descriptor above. Where the system refuses the descriptor (a process below
// medium integrity may not give an object a label above its own), the object
// is made with default security, as before. GetLastError tells, as after
// CreateMutexW or CreateSemaphoreW, whether the object existed already.
KernelHandle CreateUserMutex(const wchar_t* pszName);
KernelHandle CreateUserSemaphore(const wchar_t* pszName, LONG lInitial, LONG lMaximum);

} // namespace afx

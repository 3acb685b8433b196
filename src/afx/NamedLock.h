// A lock that every process of the user's session shares by its name: a
// named mutex in the session's own namespace. It is taken when the object is
// made, waiting no longer than the bound given, and let go when the object
// goes; it belongs to the thread that took it. A holder that ends without
// letting go (a process killed) hands it on to the next one that waits.
#pragma once

#include "afx/Handles.h"
#include "afx/Types.h"

namespace afx
{

class NamedLock
{
public:
    // pszName without a namespace: "Local\" is put before it.
    NamedLock(const wchar_t* pszName, DWORD dwWaitMs);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    // False when the bound passed while another holder kept it, or the lock
    // could not be made.
    bool IsHeld() const { return m_bHeld; }

private:
    KernelHandle m_mutex;
    bool m_bHeld = false;
};

} // namespace afx

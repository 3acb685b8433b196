#include "afx/NamedLock.h"

#include <string>

namespace afx
{

NamedLock::NamedLock(const wchar_t* pszName, DWORD dwWaitMs)
    : m_mutex(::CreateMutexW(nullptr, FALSE, (std::wstring(L"Local\\") + pszName).c_str()))
{
    if (!m_mutex)
    {
        return;
    }
    // WAIT_ABANDONED: the last holder ended while holding it; the lock is
    // this one's now all the same.
    const DWORD dwWait = ::WaitForSingleObject(m_mutex.get(), dwWaitMs);
    m_bHeld = dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;
}

NamedLock::~NamedLock()
{
    if (m_bHeld)
    {
        ::ReleaseMutex(m_mutex.get());
    }
}

} // namespace afx

#include "afx/ObjectSecurity.h"

#include <sddl.h>

#include <memory>
#include <vector>

namespace afx
{

namespace
{

// The user of this process's token, in the SID's text form; empty when the
// token cannot be read.
CString ProcessUserSid()
{
    KernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put()))
    {
        return CString();
    }
    DWORD cb = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &cb);
    if (cb == 0)
    {
        return CString();
    }
    std::vector<BYTE> buffer(cb);
    if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), cb, &cb))
    {
        return CString();
    }
    LPWSTR pszSid = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &pszSid))
    {
        return CString();
    }
    CString strSid(pszSid);
    ::LocalFree(pszSid);
    return strSid;
}

struct LocalFreeDeleter
{
    void operator()(void* p) const { ::LocalFree(p); }
};

class UserSecurity
{
public:
    UserSecurity()
    {
        const CString strSid = ProcessUserSid();
        PSECURITY_DESCRIPTOR pDescriptor = nullptr;
        if (strSid.IsEmpty() || !::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                                    UserObjectSddl(strSid), SDDL_REVISION_1, &pDescriptor, nullptr))
        {
            return;
        }
        m_descriptor.reset(pDescriptor);
        m_attributes.nLength = sizeof m_attributes;
        m_attributes.lpSecurityDescriptor = pDescriptor;
        m_attributes.bInheritHandle = FALSE;
    }

    SECURITY_ATTRIBUTES* Get() { return m_descriptor ? &m_attributes : nullptr; }

private:
    std::unique_ptr<void, LocalFreeDeleter> m_descriptor;
    SECURITY_ATTRIBUTES m_attributes = {};
};

// Made with the descriptor; again with default security where the system
// refuses the descriptor itself. An object there already that this process
// may not open is access denied, whatever the security given: no second try.
template <typename Create> KernelHandle CreateWithFallback(Create create)
{
    if (SECURITY_ATTRIBUTES* pAttributes = UserObjectSecurity())
    {
        KernelHandle object(create(pAttributes));
        if (object || ::GetLastError() == ERROR_ACCESS_DENIED)
        {
            return object;
        }
    }
    return KernelHandle(create(nullptr));
}

} // namespace

CString UserObjectSddl(const wchar_t* pszUserSid)
{
    // Owner and sole grantee the user; a medium label with no write, read or
    // execute (waiting) up.
    CString strSddl;
    strSddl.Format(L"O:%lsD:P(A;;GA;;;%ls)S:(ML;;NWNRNX;;;ME)", pszUserSid, pszUserSid);
    return strSddl;
}

SECURITY_ATTRIBUTES* UserObjectSecurity()
{
    static UserSecurity security;
    return security.Get();
}

KernelHandle CreateUserMutex(const wchar_t* pszName)
{
    return CreateWithFallback([pszName](SECURITY_ATTRIBUTES* pAttributes)
                              { return ::CreateMutexW(pAttributes, FALSE, pszName); });
}

KernelHandle CreateUserSemaphore(const wchar_t* pszName, LONG lInitial, LONG lMaximum)
{
    return CreateWithFallback([=](SECURITY_ATTRIBUTES* pAttributes)
                              { return ::CreateSemaphoreW(pAttributes, lInitial, lMaximum, pszName); });
}

} // namespace afx

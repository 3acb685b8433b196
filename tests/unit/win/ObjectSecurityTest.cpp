#include "afx/ObjectSecurity.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <string>
#include <vector>

namespace
{

std::wstring SidText(PSID pSid)
{
    LPWSTR pszSid = nullptr;
    if (!pSid || !::ConvertSidToStringSidW(pSid, &pszSid))
    {
        return L"(none)";
    }
    std::wstring text(pszSid);
    ::LocalFree(pszSid);
    return text;
}

std::wstring ProcessUser()
{
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD cb = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &cb);
    std::vector<BYTE> buffer(cb);
    ::GetTokenInformation(token, TokenUser, buffer.data(), cb, &cb);
    ::CloseHandle(token);
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid);
}

// What a descriptor says, read back from its binary form: its owner, its
// DACL's entries (type, rights, trustee) and its label (level, policy).
struct Reading
{
    std::wstring owner;
    std::vector<std::wstring> dacl;
    std::vector<std::wstring> labels;
};

std::wstring Entry(const ACE_HEADER* pHeader)
{
    // Allowed entries and label entries share their layout: mask, then SID.
    const auto* pAce = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(pHeader);
    wchar_t text[64];
    swprintf(text, 64, L"type %u mask %#lx ", pHeader->AceType, pAce->Mask);
    return text + SidText(const_cast<DWORD*>(&pAce->SidStart));
}

Reading Read(PSECURITY_DESCRIPTOR pDescriptor)
{
    Reading reading;
    PSID pOwner = nullptr;
    BOOL bDefaulted = FALSE;
    ::GetSecurityDescriptorOwner(pDescriptor, &pOwner, &bDefaulted);
    reading.owner = SidText(pOwner);
    for (const bool bSacl : {false, true})
    {
        BOOL bPresent = FALSE;
        PACL pAcl = nullptr;
        const BOOL bRead = bSacl ? ::GetSecurityDescriptorSacl(pDescriptor, &bPresent, &pAcl, &bDefaulted)
                                 : ::GetSecurityDescriptorDacl(pDescriptor, &bPresent, &pAcl, &bDefaulted);
        if (!bRead || !bPresent || !pAcl)
        {
            continue;
        }
        for (DWORD i = 0; i < pAcl->AceCount; ++i)
        {
            void* pAce = nullptr;
            if (::GetAce(pAcl, i, &pAce))
            {
                (bSacl ? reading.labels : reading.dacl).push_back(Entry(static_cast<ACE_HEADER*>(pAce)));
            }
        }
    }
    return reading;
}

// S-1-16-8192: the medium level. 7: no write, read or execute up.
const wchar_t kMediumLabel[] = L"type 17 mask 0x7 S-1-16-8192";

} // namespace

// The descriptor of the shared objects: owned by this process's user, open to
// that user alone (no group, no one else), and labelled medium against every
// kind of access from below, waiting included.
TEST(ObjectSecurityTest, TheDescriptorIsTheUsersWithAMediumLabel)
{
    const std::wstring user = ProcessUser();
    SECURITY_ATTRIBUTES* pAttributes = afx::UserObjectSecurity();
    ASSERT_NE(pAttributes, nullptr);
    EXPECT_EQ(pAttributes->nLength, sizeof(SECURITY_ATTRIBUTES));
    EXPECT_FALSE(pAttributes->bInheritHandle);

    const Reading reading = Read(pAttributes->lpSecurityDescriptor);
    EXPECT_EQ(reading.owner, user);
    EXPECT_EQ(reading.dacl, std::vector<std::wstring>{L"type 0 mask 0x10000000 " + user}) << "GENERIC_ALL, allowed";
    EXPECT_EQ(reading.labels, std::vector<std::wstring>{kMediumLabel});
}

// The objects made with it are the user's, and a second maker (another copy)
// opens the first one's object, told that it existed.
TEST(ObjectSecurityTest, ObjectsAreMadeWithItAndOpenedByTheNextMaker)
{
    const std::wstring user = ProcessUser();
    const std::wstring base = L"Local\\Yorvane security test " + std::to_wstring(::GetCurrentProcessId());
    const std::wstring mutexName = base + L" mutex";
    const std::wstring semaphoreName = base + L" semaphore";

    const afx::KernelHandle mutex = afx::CreateUserMutex(mutexName.c_str());
    ASSERT_TRUE(mutex);
    EXPECT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    const afx::KernelHandle semaphore = afx::CreateUserSemaphore(semaphoreName.c_str(), 1, 1);
    ASSERT_TRUE(semaphore);
    EXPECT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

    // Windows maps the generic right to the kind's own full rights; Wine
    // keeps it as given.
    struct Made
    {
        HANDLE object;
        DWORD dwAllAccess;
    };
    for (const Made& made : {Made{mutex.get(), MUTEX_ALL_ACCESS}, Made{semaphore.get(), SEMAPHORE_ALL_ACCESS}})
    {
        SCOPED_TRACE(made.dwAllAccess);
        DWORD cb = 0;
        const SECURITY_INFORMATION info =
            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
        ::GetKernelObjectSecurity(made.object, info, nullptr, 0, &cb);
        ASSERT_GT(cb, 0u);
        std::vector<BYTE> buffer(cb);
        ASSERT_TRUE(::GetKernelObjectSecurity(made.object, info, buffer.data(), cb, &cb));
        const Reading reading = Read(buffer.data());
        EXPECT_EQ(reading.owner, user);
        ASSERT_EQ(reading.dacl.size(), 1u);
        wchar_t mapped[64];
        swprintf(mapped, 64, L"type 0 mask %#lx ", made.dwAllAccess);
        EXPECT_TRUE(reading.dacl[0] == L"type 0 mask 0x10000000 " + user || reading.dacl[0] == mapped + user)
            << testing::PrintToString(reading.dacl[0]);
        EXPECT_EQ(reading.labels, std::vector<std::wstring>{kMediumLabel});
    }

    const afx::KernelHandle mutexAgain = afx::CreateUserMutex(mutexName.c_str());
    EXPECT_TRUE(mutexAgain);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    const afx::KernelHandle semaphoreAgain = afx::CreateUserSemaphore(semaphoreName.c_str(), 1, 1);
    EXPECT_TRUE(semaphoreAgain);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The count is the first maker's: taken once, it is gone for the second.
    EXPECT_EQ(::WaitForSingleObject(semaphore.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(::WaitForSingleObject(semaphoreAgain.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// The owners of system handles release what they own exactly once, whichever
// way ownership moves: destruction, reset, put, move and release.
#include "afx/Handles.h"
#include "afx/ComHandles.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{

bool IsOpen(HANDLE hObject)
{
    DWORD dwFlags = 0;
    return ::GetHandleInformation(hObject, &dwFlags) != FALSE;
}

HANDLE NewEvent()
{
    return ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

// An interface that counts its references.
class Counted : public IUnknown
{
public:
    ULONG m_nReferences = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nReferences; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_nReferences; }
};

} // namespace

TEST(HandlesTest, AKernelHandleIsClosedOnceWhereverItsOwnershipGoes)
{
    const HANDLE hFirst = NewEvent();
    const HANDLE hSecond = NewEvent();
    {
        afx::KernelHandle owner(hFirst);
        afx::KernelHandle other(std::move(owner));
        EXPECT_FALSE(owner);
        EXPECT_EQ(other.get(), hFirst);
        EXPECT_TRUE(IsOpen(hFirst)) << "a move closes nothing";

        afx::KernelHandle second(hSecond);
        other = std::move(second);
        EXPECT_FALSE(IsOpen(hFirst)) << "the handle moved over is closed";
        EXPECT_TRUE(IsOpen(hSecond));
    }
    EXPECT_FALSE(IsOpen(hSecond)) << "the last owner closes at its end";

    const HANDLE hKept = NewEvent();
    {
        afx::KernelHandle owner(hKept);
        EXPECT_EQ(owner.release(), hKept);
    }
    EXPECT_TRUE(IsOpen(hKept)) << "a released handle is the caller's";
    afx::KernelHandle(hKept).reset();
    EXPECT_FALSE(IsOpen(hKept));

    // Both "no handle" values of the system are empty, and nothing is closed
    // for them.
    EXPECT_FALSE(afx::KernelHandle(nullptr));
    EXPECT_FALSE(afx::KernelHandle(INVALID_HANDLE_VALUE));
}

namespace
{

bool IsOpenKey(HKEY hKey)
{
    DWORD cSubKeys = 0;
    return ::RegQueryInfoKeyW(hKey, nullptr, nullptr, nullptr, &cSubKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr) == ERROR_SUCCESS;
}

} // namespace

TEST(HandlesTest, PutReleasesWhatWasHeldBeforeTheNewKeyIsTaken)
{
    afx::RegKey key;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.put()), ERROR_SUCCESS);
    const HKEY hFirst = key.get();
    ASSERT_TRUE(IsOpenKey(hFirst));

    // Looked at before the next open: the system may give the new key the
    // number the old one had.
    HKEY* phSlot = key.put();
    EXPECT_EQ(*phSlot, nullptr);
    EXPECT_FALSE(IsOpenKey(hFirst)) << "the key held is closed";
    ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, phSlot), ERROR_SUCCESS);
    EXPECT_TRUE(IsOpenKey(key.get()));
}

TEST(HandlesTest, ComIsUndoneOnlyByTheInitialisationThatDidIt)
{
    {
        const afx::ComInitialization outer;
        ASSERT_TRUE(SUCCEEDED(outer.Result()));
        {
            // Another apartment model fails and must leave COM as it is.
            const afx::ComInitialization other(COINIT_MULTITHREADED);
            EXPECT_EQ(other.Result(), RPC_E_CHANGED_MODE);
        }
        const afx::ComInitialization inner;
        EXPECT_EQ(inner.Result(), S_FALSE);
    }
    // Every successful initialisation was undone: the next one is the first.
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    EXPECT_EQ(hr, S_OK);
    if (SUCCEEDED(hr))
    {
        ::CoUninitialize();
    }
}

TEST(HandlesTest, AnInterfaceReferenceIsReleasedOnce)
{
    Counted object;
    {
        afx::ComPtr<IUnknown> first;
        *first.put_void() = static_cast<IUnknown*>(&object);
        afx::ComPtr<IUnknown> second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(object.m_nReferences, 1u);
    }
    EXPECT_EQ(object.m_nReferences, 0u);
}

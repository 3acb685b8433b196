// Owners of the system's handles: each releases its handle when it goes, so
// that no way out of a function (an early return, an exception) leaks one.
// They are move-only; get() lends the handle, release() gives it up without
// releasing it, reset() releases it now. Header-only and built on
// <windows.h> alone, so that the stand-in's libraries use them as well.
#pragma once

#include <windows.h>

namespace afx
{

template <typename Traits> class UniqueHandle
{
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() noexcept : m_handle(Traits::Empty()) {}
    explicit UniqueHandle(Handle handle) noexcept : m_handle(handle) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
        {
            reset(other.release());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return Traits::IsValid(m_handle); }

    Handle release() noexcept
    {
        const Handle handle = m_handle;
        m_handle = Traits::Empty();
        return handle;
    }

    void reset(Handle handle = Traits::Empty()) noexcept
    {
        if (Traits::IsValid(m_handle))
        {
            Traits::Release(m_handle);
        }
        m_handle = handle;
    }

    // For the functions that hand a new handle back through a pointer
    // (RegOpenKeyExW and its kind): what was held is released first.
    Handle* put() noexcept
    {
        reset();
        return &m_handle;
    }

private:
    Handle m_handle;
};

struct RegKeyTraits
{
    using Handle = HKEY;
    static HKEY Empty() noexcept { return nullptr; }
    static bool IsValid(HKEY hKey) noexcept { return hKey != nullptr; }
    static void Release(HKEY hKey) noexcept { ::RegCloseKey(hKey); }
};

// Files answer INVALID_HANDLE_VALUE where the other kernel objects answer
// null: one owner takes both as "no handle".
struct KernelHandleTraits
{
    using Handle = HANDLE;
    static HANDLE Empty() noexcept { return nullptr; }
    static bool IsValid(HANDLE hObject) noexcept { return hObject != nullptr && hObject != INVALID_HANDLE_VALUE; }
    static void Release(HANDLE hObject) noexcept { ::CloseHandle(hObject); }
};

struct LibraryModuleTraits
{
    using Handle = HMODULE;
    static HMODULE Empty() noexcept { return nullptr; }
    static bool IsValid(HMODULE hModule) noexcept { return hModule != nullptr; }
    static void Release(HMODULE hModule) noexcept { ::FreeLibrary(hModule); }
};

struct FindHandleTraits
{
    using Handle = HANDLE;
    static HANDLE Empty() noexcept { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE hFind) noexcept { return hFind != nullptr && hFind != INVALID_HANDLE_VALUE; }
    static void Release(HANDLE hFind) noexcept { ::FindClose(hFind); }
};

// A registry key opened or created by this code (never a predefined root).
using RegKey = UniqueHandle<RegKeyTraits>;
// A file, mutex, event, thread or process handle.
using KernelHandle = UniqueHandle<KernelHandleTraits>;
// A library loaded by this code.
using LibraryModule = UniqueHandle<LibraryModuleTraits>;
// A FindFirstFileW search.
using FindHandle = UniqueHandle<FindHandleTraits>;

} // namespace afx

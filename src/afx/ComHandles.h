// Owners for COM: the thread's initialisation and an interface reference,
// each undone when it goes, so that no way out of a function leaves COM
// initialised or a reference held. Move-only, like the owners in Handles.h.
#pragma once

#include <objbase.h>

namespace afx
{

// COM on the calling thread from construction to destruction. Only an
// initialisation that succeeded is undone: on a thread that uses the other
// apartment model it fails, and the thread's own COM must stay as it is.
class ComInitialization
{
public:
    explicit ComInitialization(DWORD dwCoInit = COINIT_APARTMENTTHREADED) noexcept
        : m_hr(::CoInitializeEx(nullptr, dwCoInit))
    {
    }
    ~ComInitialization()
    {
        if (SUCCEEDED(m_hr))
        {
            ::CoUninitialize();
        }
    }
    ComInitialization(const ComInitialization&) = delete;
    ComInitialization& operator=(const ComInitialization&) = delete;

    HRESULT Result() const noexcept { return m_hr; }

private:
    HRESULT m_hr;
};

// One reference to a COM interface, released when it goes.
template <typename Interface> class ComPtr
{
public:
    ComPtr() noexcept = default;
    ~ComPtr() { reset(); }

    ComPtr(ComPtr&& other) noexcept : m_pInterface(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_pInterface = other.release();
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* get() const noexcept { return m_pInterface; }
    Interface* operator->() const noexcept { return m_pInterface; }
    explicit operator bool() const noexcept { return m_pInterface != nullptr; }

    Interface* release() noexcept
    {
        Interface* pInterface = m_pInterface;
        m_pInterface = nullptr;
        return pInterface;
    }

    void reset() noexcept
    {
        if (m_pInterface != nullptr)
        {
            m_pInterface->Release();
            m_pInterface = nullptr;
        }
    }

    // For CoCreateInstance and QueryInterface, which hand the reference back
    // through a void**; what was held is released first.
    void** put_void() noexcept
    {
        reset();
        return reinterpret_cast<void**>(&m_pInterface);
    }

private:
    Interface* m_pInterface = nullptr;
};

} // namespace afx

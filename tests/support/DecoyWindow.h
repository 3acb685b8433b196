// A window that looks like one a program presses OK in: a hidden top-level
// window with the given title and a child control with the ID IDOK, which
// counts the BM_CLICK messages it gets. It is served by the thread that makes
// it, while that thread dispatches messages.
#pragma once

#include <windows.h>

#include <atomic>

class DecoyWindow
{
public:
    explicit DecoyWindow(const wchar_t* pszTitle)
    {
        HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &::DefWindowProcW;
        wc.hInstance = hInstance;
        wc.lpszClassName = L"YorvaneDecoyWindow";
        ::RegisterClassW(&wc);
        wc.lpfnWndProc = &DecoyWindow::ButtonProc;
        wc.lpszClassName = L"YorvaneDecoyButton";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, L"YorvaneDecoyWindow", pszTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                   nullptr, hInstance, nullptr);
        if (m_hWnd != nullptr)
        {
            m_hOk = ::CreateWindowExW(0, L"YorvaneDecoyButton", L"OK", WS_CHILD, 0, 0, 80, 24, m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), hInstance, nullptr);
            ::SetWindowLongPtrW(m_hOk, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_nClicks));
        }
    }
    ~DecoyWindow()
    {
        if (m_hWnd != nullptr)
        {
            ::DestroyWindow(m_hWnd);
        }
    }
    DecoyWindow(const DecoyWindow&) = delete;
    DecoyWindow& operator=(const DecoyWindow&) = delete;

    bool IsMade() const { return m_hWnd != nullptr && m_hOk != nullptr; }
    HWND Get() const { return m_hWnd; }
    int Clicks() const { return m_nClicks; }

    // Dispatches this thread's messages for the given time.
    static void Serve(DWORD dwMilliseconds)
    {
        const ULONGLONG ullEnd = ::GetTickCount64() + dwMilliseconds;
        for (ULONGLONG ullNow = ::GetTickCount64(); ullNow < ullEnd; ullNow = ::GetTickCount64())
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(ullEnd - ullNow), QS_ALLINPUT);
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
    }

private:
    static LRESULT CALLBACK ButtonProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg == BM_CLICK)
        {
            auto* pnClicks = reinterpret_cast<std::atomic<int>*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
            if (pnClicks != nullptr)
            {
                ++*pnClicks;
            }
            return 0;
        }
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
    HWND m_hOk = nullptr;
    std::atomic<int> m_nClicks{0};
};

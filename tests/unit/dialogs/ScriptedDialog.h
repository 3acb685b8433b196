// A dialog on one of the program's resources that runs a test's script once
// it is on screen. A dialog the script does not end ends itself after a while
// with kTimedOut, so that a broken case fails instead of hanging.
#pragma once

#include "afx/Dialog.h"

#include <functional>

class ScriptedDialog : public CDialog
{
public:
    static constexpr INT_PTR kTimedOut = -2;
    static constexpr UINT kRunScript = WM_APP + 1;

    explicit ScriptedDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}

    std::function<void(ScriptedDialog&)> m_script;

protected:
    BOOL OnInitDialog() override
    {
        const BOOL result = CDialog::OnInitDialog();
        ::SetTimer(m_hWnd, kTimer, 10000, nullptr);
        PostMessage(kRunScript);
        return result;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            if (m_script)
            {
                m_script(*this);
            }
            return 0;
        }
        if (message == WM_TIMER && wParam == kTimer)
        {
            EndDialog(static_cast<int>(kTimedOut));
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    static constexpr UINT_PTR kTimer = 0x5EED;
};

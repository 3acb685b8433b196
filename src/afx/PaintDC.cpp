/*
 * Brackets a window's painting: BeginPaint on construction, EndPaint on destruction.
 */
#include "afx/PaintDC.h"

#include "afx/Wnd.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
}

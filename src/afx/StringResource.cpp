// CString's loading from the string table: Windows only, beside the other
// resource users of the framework.
#include "afx/String.h"

#include "afx/WinApp.h"

BOOL CString::LoadString(UINT nID)
{
    // With a zero length LoadStringW hands out a pointer to the resource's
    // own text, which has no terminator.
    const wchar_t* pText = nullptr;
    const int nLength = ::LoadStringW(AfxGetResourceHandle(), nID, reinterpret_cast<LPWSTR>(&pText), 0);
    if (nLength <= 0 || !pText)
    {
        Empty();
        return FALSE;
    }
    *this = CString(pText, nLength);
    return TRUE;
}

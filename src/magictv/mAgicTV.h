// CmAgicTV: the program's single gateway to mAgicTV5, through its libraries
// TvpAcs.dll (external inputs, station presets) and TvmCtl.dll
// (reservations), loaded at run time. Every entry point is fetched by name
// just before its call; nothing is cached.
#pragma once

#include "afx/Object.h"
#include "afx/Types.h"

class CmAgicTV
{
public:
    CmAgicTV();
    ~CmAgicTV();
    CmAgicTV(const CmAgicTV&) = delete;
    CmAgicTV& operator=(const CmAgicTV&) = delete;

    // Loads both libraries and opens a connection on each. Notifications of
    // TvmCtl.dll are posted as uMsg to hWnd when both are given and uMsg lies
    // in the application range (0x8000 or above); they are always stored for
    // the operations that wait for them. On failure the object is left
    // half-open (not open, libraries possibly loaded) until Close.
    bool Open(HWND hWnd, UINT uMsg);
    // Closes what is open and frees what is loaded; does nothing on a closed
    // object.
    void Close();
    // Usable external inputs; 0 when not open.
    int GetNumOfExternalInput();

private:
    HMODULE m_hTvpAcs;
    HMODULE m_hTvmCtl;
    DWORD m_hTvp;
    DWORD m_hTvm;
    CObList* m_pReserveList;
    bool m_bOpen;
};

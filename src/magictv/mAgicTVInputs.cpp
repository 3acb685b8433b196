// CmAgicTV: mAgicTV5's external inputs, its station preset table and the
// names of the inputs.
#include "magictv/FixedText.h"
#include "magictv/RecordWalk.h"
#include "magictv/VendorApi.h"
#include "magictv/mAgicTV.h"

namespace
{

// The answer of "_TVP_GetExternalPreset@12" for a station without an entry.
constexpr DWORD kTvpNotInTable = 5;

// Station and input names: 128 bytes with the terminator.
constexpr int kNameSize = 128;

} // namespace

int CmAgicTV::GetAreaCode(int* pnSecond)
{
    if (!m_bOpen)
    {
        return 40;
    }
    auto pfnAreaCode = tv::GetEntry<tv::TvpGetAreaCode>(m_hTvpAcs.get());
    int nArea = 0;
    int nSecond = 0;
    if (pfnAreaCode == nullptr || pfnAreaCode(m_hTvp, &nArea, &nSecond) != 0)
    {
        return 13;
    }
    if (pnSecond != nullptr)
    {
        *pnSecond = nSecond;
    }
    return nArea;
}

int CmAgicTV::GetNumOfExternalPreset()
{
    if (!m_bOpen)
    {
        return -1;
    }
    auto pfnCount = tv::GetEntry<tv::TvpGetNumOfExternalPreset>(m_hTvpAcs.get());
    // As with the inputs, mAgicTV5 answers through the count alone.
    int nCount = 0;
    if (pfnCount != nullptr)
    {
        pfnCount(m_hTvp, &nCount);
    }
    return nCount;
}

bool CmAgicTV::_GetFirstExternalInput(DWORD* pdwPosition, tagTVCHANNELINFO* pInfo)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfnFirst = tv::GetEntry<tv::TvpGetFirstExternalInfo>(m_hTvpAcs.get());
    return pfnFirst != nullptr && pfnFirst(m_hTvp, pdwPosition, pInfo) == 0;
}

bool CmAgicTV::_GetNextExternalInput(DWORD* pdwPosition, tagTVCHANNELINFO* pInfo)
{
    if (!m_bOpen)
    {
        return false;
    }
    auto pfnNext = tv::GetEntry<tv::TvpGetNextExternalInfo>(m_hTvpAcs.get());
    return pfnNext != nullptr && pfnNext(m_hTvp, pdwPosition, pInfo) == 0;
}

int CmAgicTV::_FindPresetToChannelInfo(const wchar_t* pszStation, tagTVCHANNELINFO* pInfo)
{
    if (!m_bOpen)
    {
        return kPresetNotOpen;
    }
    // A station that does not fit 127 ANSI bytes is asked for as an empty
    // name, which no entry has: it gets the first input, as an unregistered
    // station does.
    char szStation[kNameSize] = {};
    magictv::ToFixedAnsi(pszStation != nullptr ? pszStation : L"", szStation, kNameSize);

    auto pfnPreset = tv::GetEntry<tv::TvpGetExternalPreset>(m_hTvpAcs.get());
    m_bStationInputKnown = false;
    if (pfnPreset == nullptr)
    {
        return kPresetNoInput;
    }
    DWORD dwChannel = 0;
    const DWORD dwResult = pfnPreset(m_hTvp, szStation, &dwChannel);
    // Only these two answers tell where the station is recorded; any other
    // (a busy mAgicTV5) tells nothing.
    m_bStationInputKnown = dwResult == 0 || dwResult == kTvpNotInTable;
    DWORD dwPosition = 0;
    if (dwResult == 0)
    {
        // The first input that carries the station's channel identifier.
        magictv::RecordWalk walk;
        for (bool bRead = _GetFirstExternalInput(&dwPosition, pInfo);
             bRead && walk.Take(dwPosition, static_cast<ULONGLONG>(pInfo->wChannelNo) << 32 | pInfo->dwChannel);
             bRead = _GetNextExternalInput(&dwPosition, pInfo))
        {
            if (pInfo->dwChannel == dwChannel)
            {
                return kPresetFound;
            }
        }
        return kPresetNoInput;
    }
    if (dwResult == kTvpNotInTable)
    {
        _GetFirstExternalInput(&dwPosition, pInfo);
        return kPresetUnknown;
    }
    return kPresetNoInput;
}

int CmAgicTV::_GetExternalPreset(DWORD dwIndex, CString& strStation, tagTVCHANNELINFO* pInfo)
{
    if (!m_bOpen)
    {
        return kPresetNotOpen;
    }
    auto pfnFromIndex = tv::GetEntry<tv::TvpGetExternalPresetFromIndex>(m_hTvpAcs.get());
    // mAgicTV5 wants a buffer of more than 128 bytes; the value it gives
    // beside the name is not meaningful.
    char szName[kNameSize * 2] = {};
    DWORD dwValue = 0;
    if (pfnFromIndex == nullptr || pfnFromIndex(m_hTvp, dwIndex, szName, &dwValue) != 0)
    {
        return kPresetNoInput;
    }
    szName[sizeof szName - 1] = '\0';
    const int cchNeed = afx::MultiByteToWide(afx::CodePage::Ansi, szName, -1, nullptr, 0);
    if (cchNeed != 0 && cchNeed < kNameSize)
    {
        strStation = CString(afx::AnsiToWide(szName));
    }
    return _FindPresetToChannelInfo(strStation, pInfo);
}

CString CmAgicTV::_GetChannelName(tagTVCHANNELINFO* pInfo)
{
    const std::string name = magictv::FixedText(pInfo->szName);
    if (name.size() >= sizeof pInfo->szName)
    {
        return CString(); // not terminated within its array
    }
    const int cchNeed = afx::MultiByteToWide(afx::CodePage::Ansi, name.c_str(), -1, nullptr, 0);
    if (cchNeed == 0 || cchNeed >= kNameSize)
    {
        return CString();
    }
    return CString(afx::AnsiToWide(name));
}

bool CmAgicTV::_GetStationInput(const wchar_t* pszStation, tagTVCHANNELINFO* pInfo)
{
    if (!m_bOpen)
    {
        m_bStationInputKnown = false;
        return false;
    }
    tagTVCHANNELINFO input = {};
    const int nFound = _FindPresetToChannelInfo(pszStation, &input);
    if (nFound != kPresetFound && nFound != kPresetUnknown)
    {
        // The search may have stopped on any input: start again from the
        // first. A stale preset thus books what an unregistered station
        // books, and the import then records that input as its preset; a
        // failed lookup books there too, but records nothing.
        input = tagTVCHANNELINFO();
        DWORD dwPosition = 0;
        _GetFirstExternalInput(&dwPosition, &input);
    }
    *pInfo = input;
    return true;
}

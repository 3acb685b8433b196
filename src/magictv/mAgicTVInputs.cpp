// CmAgicTV: mAgicTV5's external inputs, its station preset table and the
// names of the inputs.
#include "magictv/FixedText.h"
#include "magictv/RecordWalk.h"
#include "magictv/VendorApi.h"
#include "magictv/mAgicTV.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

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

bool CmAgicTV::_ReadInputs(std::vector<tagTVCHANNELINFO>& inputs)
{
    inputs.clear();
    if (!m_bOpen)
    {
        return false;
    }
    // An input is told from the others by its number and channel identifier.
    const auto keyOf = [](const tagTVCHANNELINFO& input)
    { return static_cast<ULONGLONG>(input.wChannelNo) << 32 | input.dwChannel; };
    std::unordered_set<ULONGLONG> seen;
    const auto walkOnce = [&](std::vector<ULONGLONG>& listed)
    {
        inputs.clear();
        magictv::RecordWalk walk;
        DWORD dwPosition = 0;
        tagTVCHANNELINFO input = {};
        for (bool bRead = _GetFirstExternalInput(&dwPosition, &input); bRead;
             bRead = _GetNextExternalInput(&dwPosition, &input))
        {
            if (!walk.Take(dwPosition, keyOf(input)))
            {
                return false;
            }
            listed.push_back(keyOf(input));
            seen.insert(keyOf(input));
            inputs.push_back(input);
            input = tagTVCHANNELINFO();
        }
        return m_bOpen;
    };
    // As with the reservations, a walk that lacks an input another walk
    // listed was cut short; so was one with fewer inputs than mAgicTV5
    // counts usable (the list holds the unusable ones too). The count is
    // asked once: it is 0 when mAgicTV5 does not give it.
    const size_t nUsable = static_cast<size_t>(std::max(GetNumOfExternalInput(), 0));
    const auto listsEverySeen = [&](const std::vector<ULONGLONG>& listed)
    {
        return listed.size() >= nUsable &&
               std::unordered_set<ULONGLONG>(listed.begin(), listed.end()).size() == seen.size();
    };
    if (magictv::WalkUntilAgreed<ULONGLONG>(walkOnce, listsEverySeen) != magictv::Agreement::Agreed)
    {
        inputs.clear();
        return false;
    }
    return true;
}

int CmAgicTV::_FindPresetToChannelInfo(const wchar_t* pszStation, tagTVCHANNELINFO* pInfo)
{
    m_bStationInputKnown = false;
    if (!m_bOpen)
    {
        return kPresetNotOpen;
    }
    // Only an input that a trusted list holds may be booked on: without one
    // there is nothing to write.
    std::vector<tagTVCHANNELINFO> inputs;
    if (!_ReadInputs(inputs) || inputs.empty())
    {
        return kPresetNoList;
    }
    // A station that does not fit 127 ANSI bytes is asked for as an empty
    // name, which no entry has: it gets the first input, as an unregistered
    // station does.
    char szStation[kNameSize] = {};
    magictv::ToFixedAnsi(pszStation != nullptr ? pszStation : L"", szStation, kNameSize);

    auto pfnPreset = tv::GetEntry<tv::TvpGetExternalPreset>(m_hTvpAcs.get());
    DWORD dwChannel = 0;
    const DWORD dwResult = pfnPreset != nullptr ? pfnPreset(m_hTvp, szStation, &dwChannel) : kTvpNotInTable + 1;
    // Only these two answers tell where the station is recorded; any other
    // (a busy mAgicTV5) tells nothing.
    m_bStationInputKnown = dwResult == 0 || dwResult == kTvpNotInTable;
    if (dwResult == 0)
    {
        // The first input that carries the station's channel identifier.
        for (const tagTVCHANNELINFO& input : inputs)
        {
            if (input.dwChannel == dwChannel)
            {
                *pInfo = input;
                return kPresetFound;
            }
        }
    }
    // Not in the table, a preset that no input carries, a failed lookup: the
    // first input, as for an unregistered station.
    *pInfo = inputs.front();
    return dwResult == kTvpNotInTable ? kPresetUnknown : kPresetNoInput;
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
    // One lookup per decision: the input the collision check took is the
    // one the registration books, whatever mAgicTV5 would answer by then.
    const CString strStation(pszStation != nullptr ? pszStation : L"");
    if (m_bStationLookedUp && m_strLookedUpStation == strStation)
    {
        m_bInputsUnread = false;
        m_bStationInputKnown = m_bLookedUpKnown;
        *pInfo = m_lookedUpInput;
        return true;
    }
    // A stale preset books what an unregistered station books, the first
    // input, and the import then records that input as its preset; a failed
    // lookup books there too, but records nothing.
    tagTVCHANNELINFO input = {};
    const int nFound = _FindPresetToChannelInfo(strStation, &input);
    m_bInputsUnread = nFound == kPresetNoList;
    if (nFound == kPresetNotOpen || nFound == kPresetNoList)
    {
        return false;
    }
    m_strLookedUpStation = strStation;
    m_lookedUpInput = input;
    m_bLookedUpKnown = m_bStationInputKnown;
    m_bStationLookedUp = true;
    *pInfo = input;
    return true;
}

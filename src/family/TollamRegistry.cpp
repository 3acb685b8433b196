// CTollam: mAgicTV5's external preset table and the clean-up of the family's
// registry keys.
#include "family/Tollam.h"

#include "afx/Handles.h"

#include <vector>

namespace
{

// mAgicTV5's own table: one REG_DWORD per station name, the channel identifier
// of the external input that receives the station. mAgicTV5 reads it there.
const wchar_t kExtTableKey[] = L"Software\\I-O DATA\\Kilimanjaro\\TvpAcs\\ExtTable";
const wchar_t kMakerName[] = L"Brennock";
const wchar_t kFamilyName[] = L"Tollam";

// Registry key names are at most 255 characters.
constexpr DWORD kKeyNameChars = MAX_PATH;

} // namespace

bool GetExtTableValue(const wchar_t* pszStation, DWORD* pdwValue)
{
    afx::RegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kExtTableKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    {
        return true;
    }
    const HKEY hKey = key.get();

    DWORD dwType = 0;
    DWORD cbData = 0;
    if (::RegQueryValueExW(hKey, pszStation, nullptr, &dwType, nullptr, &cbData) == ERROR_SUCCESS &&
        dwType == REG_DWORD)
    {
        // Read into a value of our own: a REG_DWORD of another length is
        // refused by the read and leaves the caller's word as it was.
        DWORD dwValue = 0;
        cbData = sizeof(dwValue);
        if (::RegQueryValueExW(hKey, pszStation, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cbData) ==
                ERROR_SUCCESS &&
            dwType == REG_DWORD && cbData == sizeof(dwValue) && pdwValue)
        {
            *pdwValue = dwValue;
        }
    }
    return true;
}

bool SetExtTableValue(const wchar_t* pszStation, DWORD dwValue)
{
    // An empty name is the key's default value, no station's entry.
    if (pszStation == nullptr || *pszStation == L'\0')
    {
        return false;
    }
    afx::RegKey key;
    wchar_t szClass[] = L"";
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kExtTableKey, 0, szClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          key.put(), nullptr) != ERROR_SUCCESS)
    {
        return false;
    }

    ::RegSetValueExW(key.get(), pszStation, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), sizeof(dwValue));
    return true;
}

bool CTollam::SetExternalPreset(const wchar_t* pszStation, DWORD dwChannel)
{
    if (pszStation == nullptr || *pszStation == L'\0')
    {
        return false;
    }
    // A missing entry reads as all bits set, so that identifier counts as
    // already stored.
    DWORD dwStored = 0xFFFFFFFF;
    GetExtTableValue(pszStation, &dwStored);
    if (dwStored == dwChannel)
    {
        return false;
    }
    return SetExtTableValue(pszStation, dwChannel);
}

bool DeleteKeyTree(HKEY hParent, const wchar_t* pszPath)
{
    afx::RegKey key;
    if (::RegOpenKeyExW(hParent, pszPath, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    {
        return false;
    }

    // Collect the names first: deleting while enumerating would shift the
    // indices under the enumeration.
    std::vector<CString> subkeys;
    for (DWORD dwIndex = 0;; ++dwIndex)
    {
        wchar_t szName[kKeyNameChars] = {};
        DWORD cchName = kKeyNameChars;
        if (::RegEnumKeyExW(key.get(), dwIndex, szName, &cchName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        {
            break;
        }
        subkeys.emplace_back(szName);
    }
    for (const CString& strName : subkeys)
    {
        DeleteKeyTree(key.get(), strName);
    }

    // A key is deleted once nothing holds it open here.
    key.reset();
    ::RegDeleteKeyW(hParent, pszPath);
    return true;
}

void DeleteMakerKeyIfEmpty(const wchar_t* pszMakerKey)
{
    afx::RegKey key;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, pszMakerKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
    {
        return;
    }

    wchar_t szName[kKeyNameChars] = {};
    DWORD cchName = kKeyNameChars;
    const LONG lResult = ::RegEnumKeyExW(key.get(), 0, szName, &cchName, nullptr, nullptr, nullptr, nullptr);
    key.reset();
    if (lResult == ERROR_NO_MORE_ITEMS)
    {
        ::RegDeleteKeyW(HKEY_CURRENT_USER, pszMakerKey);
    }
}

void DeleteMakerSubkey(const wchar_t* pszName)
{
    // The registry reads "Software\Brennock\" (and any run of trailing
    // separators) as the maker's key itself: such a name would take every
    // tool's settings.
    const CString strName(pszName ? pszName : L"");
    if (strName.GetLength() == 0 || CString(strName).Trim(L'\\').IsEmpty())
    {
        return;
    }

    CString strMakerKey;
    strMakerKey.Format(L"Software\\%ls", kMakerName);
    CString strSubkey = strMakerKey;
    strSubkey.AppendFormat(L"\\%ls", strName.GetString());

    if (!DeleteKeyTree(HKEY_CURRENT_USER, strSubkey))
    {
        return;
    }
    DeleteMakerKeyIfEmpty(strMakerKey);
}

void CTollam::DeleteTollamRegistry()
{
    DeleteMakerSubkey(kFamilyName);
}

void CTollam::DeletemAppliRegistry(const wchar_t* pszAppName)
{
    DeleteMakerSubkey(pszAppName);
}

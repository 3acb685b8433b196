#include "StandinScene.h"

#include <fstream>
#include <sstream>

namespace
{

const wchar_t kExtTable[] = L"Software\\I-O DATA\\Kilimanjaro\\TvpAcs\\ExtTable";

std::string ReadFile(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RemoveFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring name = data.cFileName;
            if (name != L"." && name != L"..")
            {
                ::DeleteFileW((folder + L"\\" + name).c_str());
            }
        } while (::FindNextFileW(hFind, &data));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(folder.c_str());
}

} // namespace

void StandinScene::SetUp()
{
    static int s_nScene = 0;
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    m_strFolder = std::wstring(temp) + L"yorvane-standin-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++s_nScene);
    ASSERT_TRUE(::CreateDirectoryW(m_strFolder.c_str(), nullptr));
    ASSERT_TRUE(::SetEnvironmentVariableW(L"MAGICTV_STANDIN_DIR", m_strFolder.c_str()));

    HKEY hKey;
    m_bTableExisted = ::RegOpenKeyExW(HKEY_CURRENT_USER, kExtTable, 0, KEY_READ, &hKey) == ERROR_SUCCESS;
    if (m_bTableExisted)
    {
        ::RegCloseKey(hKey);
    }
}

void StandinScene::TearDown()
{
    HKEY hKey;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kExtTable, 0, KEY_SET_VALUE, &hKey) == ERROR_SUCCESS)
    {
        for (const std::wstring& station : m_presets)
        {
            ::RegDeleteValueW(hKey, station.c_str());
        }
        ::RegCloseKey(hKey);
    }
    if (!m_bTableExisted)
    {
        // Keys this test created, from the table up; a key that still holds
        // subkeys refuses to go.
        for (const wchar_t* key : {kExtTable, L"Software\\I-O DATA\\Kilimanjaro\\TvpAcs",
                                   L"Software\\I-O DATA\\Kilimanjaro", L"Software\\I-O DATA"})
        {
            ::RegDeleteKeyW(HKEY_CURRENT_USER, key);
        }
    }
    ::SetEnvironmentVariableW(L"MAGICTV_STANDIN_DIR", nullptr);
    if (!m_strFolder.empty())
    {
        RemoveFolder(m_strFolder);
    }
}

void StandinScene::WriteState(const std::string& text)
{
    std::ofstream out((m_strFolder + L"\\state.txt").c_str(), std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good());
}

std::string StandinScene::ReadState() const
{
    return ReadFile(m_strFolder + L"\\state.txt");
}

bool StandinScene::StateExists() const
{
    return ::GetFileAttributesW((m_strFolder + L"\\state.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> StandinScene::ReadCalls() const
{
    std::vector<std::string> calls;
    std::istringstream in(ReadFile(m_strFolder + L"\\calls.log"));
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        size_t open = line.find('(');
        size_t close = line.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close > open)
        {
            line.erase(open, close - open + 1);
        }
        calls.push_back(line);
    }
    return calls;
}

void StandinScene::SetPreset(const std::wstring& station, DWORD dwChannel)
{
    HKEY hKey;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kExtTable, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    m_presets.push_back(station);
    EXPECT_EQ(::RegSetValueExW(hKey, station.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwChannel),
                               sizeof dwChannel),
              ERROR_SUCCESS);
    ::RegCloseKey(hKey);
}

void StandinScene::SetPresetString(const std::wstring& station, const std::wstring& value)
{
    HKEY hKey;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, kExtTable, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    m_presets.push_back(station);
    EXPECT_EQ(::RegSetValueExW(hKey, station.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(hKey);
}

std::string Scene(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
    {
        text += line;
        text += "\n";
    }
    return text;
}

std::vector<tagTVMRESERVEINFO> ListReservations(const Library& tvmCtl, DWORD hTvm)
{
    std::vector<tagTVMRESERVEINFO> reservations;
    DWORD position = 0;
    tagTVMRESERVEINFO info;
    for (DWORD result = Entry<tv::TvmGetFirstReservation>(tvmCtl)(hTvm, &position, &info); result == 0;
         result = Entry<tv::TvmGetNextReservation>(tvmCtl)(hTvm, &position, &info))
    {
        reservations.push_back(info);
    }
    return reservations;
}

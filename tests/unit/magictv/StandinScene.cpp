#include "StandinScene.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace
{

// The table lies under HKEY_CURRENT_USER. TearDown spells out the parent keys of this path, so a
// change here has to be made there too.
const wchar_t kExtTable[] = L"Software\\I-O DATA\\Kilimanjaro\\TvpAcs\\ExtTable";

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives an empty
// string, so a missing file and an empty one look alike to callers.
std::string ReadFile(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works for a flat folder: DeleteFileW does not remove subfolders, and RemoveDirectoryW takes an
// empty folder only. Failures are ignored, so a folder with a file still in use stays behind.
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
    // Shared by the tests of the process and never reset, so each attempt gets a new number: if
    // the name ending in 1 is taken, the loop goes on with 2.
    static int s_nScene = 0;
    wchar_t temp[MAX_PATH];
    ASSERT_NE(::GetTempPathW(MAX_PATH, temp), 0u);
    // A folder of its own: a process of the same ID (Wine reuses them) may
    // have left one of this name behind.
    do
    {
        m_strFolder = std::wstring(temp) + L"yorvane-standin-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                      std::to_wstring(++s_nScene);
    } while (!::CreateDirectoryW(m_strFolder.c_str(), nullptr) && ::GetLastError() == ERROR_ALREADY_EXISTS);
    // The loop also ends when creation fails for another reason than an existing name; this check
    // catches that case.
    ASSERT_TRUE(::GetFileAttributesW(m_strFolder.c_str()) != INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(::SetEnvironmentVariableW(L"MAGICTV_STANDIN_DIR", m_strFolder.c_str()));

    HKEY hKey;
    // Opens without creating, so the answer tells whether the table was there before the test.
    // TearDown removes keys only if it was not.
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
        // Only names the test added are deleted. A station set twice is listed twice, and the
        // second delete simply finds nothing.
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
    // TearDown runs even if SetUp failed before it named a folder. With an empty name RemoveFolder
    // would search "\*", the root of the current drive, and delete files there.
    if (!m_strFolder.empty())
    {
        RemoveFolder(m_strFolder);
    }
}

void StandinScene::WriteState(const standin::State& state)
{
    WriteStateText(standin::FormatState(state));
}

standin::State StandinScene::ReadState() const
{
    standin::State state;
    std::wstring error;
    if (!standin::ParseState(ReadStateText(), state, error))
    {
        // ASSERT macros return without a value and so cannot be used in this method; an exception
        // ends the test instead.
        throw std::runtime_error("the stand-in's state file has a fault: " + standin::WideToUtf8(error));
    }
    return state;
}

standin::Reservation StandinScene::SavedReservation(DWORD dwReserveID) const
{
    standin::State state = ReadState();
    const standin::Reservation* pReservation = standin::FindReservation(state, dwReserveID);
    if (pReservation == nullptr)
    {
        ADD_FAILURE() << "the state file holds no reservation " << dwReserveID;
        return standin::Reservation();
    }
    // Returned by value, since the parsed state ends with this call.
    return *pReservation;
}

// Replaces the whole file. Binary mode keeps LF as LF, so ReadStateText gives back the same bytes.
// A failed ASSERT leaves this method only, and the calling test runs on unless it checks for it.
void StandinScene::WriteStateText(const std::string& text)
{
    std::ofstream out((m_strFolder + L"\\state.txt").c_str(), std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good());
}

std::string StandinScene::ReadStateText() const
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
        // The file is read in binary, so a CR before the LF is still on the line.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        // Cuts from the first "(" to the last ")", so that parentheses inside the arguments go
        // too. In "_TVP_Open@8(1, 0) = 0" these are at 11 and 16; six characters go and
        // "_TVP_Open@8 = 0" is left. A line without such a pair is kept whole.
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
    // Noted before the write, so TearDown covers the name whatever the write answers.
    m_presets.push_back(station);
    // EXPECT rather than ASSERT, so that a failed write still reaches the RegCloseKey below.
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
    // The size of a REG_SZ value is in bytes and includes the terminator: "text" takes (4 + 1) * 2
    // = 10.
    EXPECT_EQ(::RegSetValueExW(hKey, station.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(hKey);
}

std::string StateText(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
    {
        text += line;
        text += "\n";
    }
    return text;
}

standin::State Scene(std::vector<standin::Input> inputs, std::vector<standin::Reservation> reservations)
{
    standin::State state;
    state.inputs = std::move(inputs);
    state.reservations = std::move(reservations);
    return state;
}

standin::Input Input(int nChannelNo, DWORD dwChannel, const char* pszName)
{
    standin::Input input;
    // The cast keeps the low 16 bits: 65537 would become 1.
    input.channel.wChannelNo = static_cast<WORD>(nChannelNo);
    input.channel.dwChannel = dwChannel;
    input.channel.strName = standin::Utf8ToWide(pszName);
    return input;
}

Switch CallLog()
{
    return [](standin::Switches& s) { s.bCallLog = true; };
}

Switch Dialogs(standin::DialogAnswer answer)
{
    // Captured by value, as in the other builders: the parameter is gone by the time Switched runs
    // the closure.
    return [answer](standin::Switches& s) { s.dialogs = answer; };
}

Switch DialogDelay(DWORD dwMilliseconds)
{
    return [dwMilliseconds](standin::Switches& s) { s.dwDialogDelay = dwMilliseconds; };
}

Switch WindowDelay(DWORD dwMilliseconds)
{
    return [dwMilliseconds](standin::Switches& s) { s.dwWindowDelay = dwMilliseconds; };
}

Switch NotifyDelay(DWORD dwMilliseconds)
{
    return [dwMilliseconds](standin::Switches& s) { s.dwNotifyDelay = dwMilliseconds; };
}

Switch RegisterOk(standin::Answer::Kind kind, DWORD dwCode)
{
    return [kind, dwCode](standin::Switches& s) { s.registerOk = {kind, dwCode}; };
}

Switch RegisterCancel(standin::Answer::Kind kind, DWORD dwCode)
{
    return [kind, dwCode](standin::Switches& s) { s.registerCancel = {kind, dwCode}; };
}

Switch FailListingNext(DWORD dwCalls)
{
    return [dwCalls](standin::Switches& s) { s.dwFailListingNext = dwCalls; };
}

Switch ListEnd(DWORD dwCode)
{
    return [dwCode](standin::Switches& s) { s.dwListEnd = dwCode; };
}

Switch ListBusy(DWORD dwCode)
{
    return [dwCode](standin::Switches& s) { s.dwListBusy = dwCode; };
}

Switch StrayNotify(DWORD dwCode)
{
    return [dwCode](standin::Switches& s) { s.dwStrayNotify = dwCode; };
}

Switch FailInputsNext(DWORD dwCalls)
{
    return [dwCalls](standin::Switches& s) { s.dwFailInputsNext = dwCalls; };
}

Switch FailInputsOneIn(DWORD dwOneIn, DWORD dwSeed)
{
    return [dwOneIn, dwSeed](standin::Switches& s)
    {
        s.dwFailInputsOneIn = dwOneIn;
        // The scene has one seed; StandinTest sets the same field for the draws of the listing
        // calls.
        s.dwSeed = dwSeed;
    };
}

Switch FailPresetNext(DWORD dwCalls)
{
    return [dwCalls](standin::Switches& s) { s.dwFailPresetNext = dwCalls; };
}

Switch LateNotify(DWORD dwCode)
{
    return [dwCode](standin::Switches& s) { s.dwLateNotify = dwCode; };
}

Switch IdsByStart()
{
    return [](standin::Switches& s) { s.bIdsByStart = true; };
}

Switch ListingDelay(DWORD dwMilliseconds)
{
    return [dwMilliseconds](standin::Switches& s) { s.dwListingDelay = dwMilliseconds; };
}

Switch RepeatNextReservations()
{
    return [](standin::Switches& s) { s.bRepeatNextReservation = true; };
}

Switch EditNew(DWORD dwInput, int nShiftMinutes, const wchar_t* pszTitle)
{
    // Copies the text, so the closure does not depend on the caller's buffer. Null becomes an
    // empty string here because a std::wstring must not be built from null.
    const std::wstring title = pszTitle != nullptr ? pszTitle : L"";
    return [=](standin::Switches& s)
    {
        s.dwEditInput = dwInput;
        s.nEditShift = nShiftMinutes;
        s.strEditTitle = title;
    };
}

Switch Fail(const char* pszEntry, DWORD dwCode)
{
    const std::string entry = pszEntry;
    // Appends, so several Fail switches add up, whereas a switch that assigns a field replaces
    // what an earlier one set.
    return [entry, dwCode](standin::Switches& s) { s.failing.push_back({entry, dwCode}); };
}

// Works on its own copy of the state, so a test can derive several scenes from one. Switches run
// in list order: ListEnd(2) followed by ListEnd(3) leaves 3.
standin::State Switched(standin::State state, const std::vector<Switch>& switches)
{
    for (const Switch& set : switches)
    {
        // Calling an empty std::function would throw std::bad_function_call.
        if (set)
        {
            set(state.switches);
        }
    }
    return state;
}

std::vector<tagTVMRESERVEINFO> ListReservations(const Library& tvmCtl, DWORD hTvm)
{
    std::vector<tagTVMRESERVEINFO> reservations;
    DWORD position = 0;
    tagTVMRESERVEINFO info;
    // The same position variable goes through the whole walk. Any answer but 0 ends it, so a busy
    // answer looks like the end and the result may be short. The loop has no limit of its own and
    // relies on the list ending.
    for (DWORD result = Entry<tv::TvmGetFirstReservation>(tvmCtl)(hTvm, &position, &info); result == 0;
         result = Entry<tv::TvmGetNextReservation>(tvmCtl)(hTvm, &position, &info))
    {
        reservations.push_back(info);
    }
    return reservations;
}

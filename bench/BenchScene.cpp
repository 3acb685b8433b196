/*
 * Builds the surroundings in which the benchmark's parts run, and supplies their clock and
 * statistics. The constructor makes a fresh folder and redirects an environment variable and a
 * per-user registry value to it; the destructor puts the registry value back, clears the variable
 * and deletes the folder. In between, a caller writes the text made by StateText and
 * ScheduleLines, lets it settle, and only then opens or starts what it measures. The folder is
 * named after the process, so two scenes must not exist at once in one process.
 */
#include "BenchScene.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace bench
{

namespace
{

const wchar_t kFoldersKey[] = L"Software\\Tollam\\Folders";
const wchar_t kDatasValue[] = L"Datas";

// Replaces the whole file, and throws unless every byte was written.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE hFile =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD cbWritten = 0;
    const bool bWritten = hFile != INVALID_HANDLE_VALUE &&
                          ::WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &cbWritten, nullptr) &&
                          cbWritten == bytes.size();
    if (hFile != INVALID_HANDLE_VALUE)
    {
        ::CloseHandle(hFile);
    }
    // Checked only after the handle is closed, so that throwing does not leak it.
    if (!bWritten)
    {
        throw std::runtime_error("cannot write a file of the scene");
    }
}

// The folder must end in a backslash, as the search pattern and the paths of its entries are made
// by appending to it. A folder that does not exist is no error.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW((folder + L"*").c_str(), &found);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring name = found.cFileName;
            // Following these two would lead back into the same folder or up into its parent.
            if (name == L"." || name == L"..")
            {
                continue;
            }
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            {
                // Depth first, because RemoveDirectoryW removes only an empty folder.
                RemoveTree(folder + name + L"\\");
            }
            else
            {
                ::DeleteFileW((folder + name).c_str());
            }
        } while (::FindNextFileW(hFind, &found));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(folder.c_str());
}

// Counts in units of 100 ns. The fields are taken as they stand, without a time zone, so a clock
// change never shifts the scene's times.
ULONGLONG ToFileTime(const Minute& m)
{
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(m.nYear);
    st.wMonth = static_cast<WORD>(m.nMonth);
    st.wDay = static_cast<WORD>(m.nDay);
    st.wHour = static_cast<WORD>(m.nHour);
    st.wMinute = static_cast<WORD>(m.nMinute);
    FILETIME ft;
    ::SystemTimeToFileTime(&st, &ft);
    return static_cast<ULONGLONG>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// The format must take exactly five ints, in the order year, month, day, hour, minute.
std::string Format(const char* pszFormat, const Minute& m)
{
    char sz[64];
    std::snprintf(sz, sizeof sz, pszFormat, m.nYear, m.nMonth, m.nDay, m.nHour, m.nMinute);
    return sz;
}

} // namespace

BenchScene::BenchScene()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    m_folder = std::wstring(temp) + L"yorvane bench " + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    // Clears what an earlier process with the same identifier may have left.
    RemoveTree(m_folder);
    // The empty name comes first: it creates the scene's folder itself, which the other two need.
    for (const wchar_t* sub : {L"", L"standin", L"data"})
    {
        ::CreateDirectoryW((m_folder + sub).c_str(), nullptr);
    }
    ::SetEnvironmentVariableW(L"MAGICTV_STANDIN_DIR", (m_folder + L"standin").c_str());

    // The family's data folder, through its override, for this scene only.
    wchar_t saved[MAX_PATH] = {};
    DWORD cb = sizeof saved;
    // Remembered so that the destructor knows whether to write the old value back or to delete the
    // scene's.
    m_bHadDatas = ::RegGetValueW(HKEY_CURRENT_USER, kFoldersKey, kDatasValue, RRF_RT_REG_SZ, nullptr, saved, &cb) ==
                  ERROR_SUCCESS;
    m_savedDatas = saved;
    const std::wstring data = m_folder + L"data";
    // The size is in bytes and includes the terminating null, as REG_SZ requires.
    if (::RegSetKeyValueW(HKEY_CURRENT_USER, kFoldersKey, kDatasValue, REG_SZ, data.c_str(),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    {
        throw std::runtime_error("cannot point the family's data folder at the scene");
    }
}

BenchScene::~BenchScene()
{
    if (m_bHadDatas)
    {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kFoldersKey, kDatasValue, REG_SZ, m_savedDatas.c_str(),
                          static_cast<DWORD>((m_savedDatas.size() + 1) * sizeof(wchar_t)));
    }
    else
    {
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kFoldersKey, kDatasValue);
    }
    ::SetEnvironmentVariableW(L"MAGICTV_STANDIN_DIR", nullptr);
    RemoveTree(m_folder);
}

std::wstring BenchScene::WriteFile(const std::wstring& name, const std::string& bytes) const
{
    WriteBytes(m_folder + name, bytes);
    return m_folder + name;
}

void BenchScene::WriteState(const std::string& utf8) const
{
    WriteBytes(m_folder + L"standin\\state.txt", utf8);
}

void BenchScene::WriteSchedule(const std::string& utf8Lines) const
{
    // The literal is split after the byte order mark because the E of ExSchedule is a hexadecimal
    // digit and would otherwise be read as part of the escape \xBF.
    WriteBytes(m_folder + L"data\\ExSchedule.dat", "\xEF\xBB\xBF"
                                                   "ExSchedule File(2.0.0) charset=UTF-8\r\n" +
                                                       utf8Lines);
}

// To be called after the last WriteState and before anything is timed.
void BenchScene::LetStateSettle() const
{
    ::Sleep(2200);
}

Minute AddMinutes(const Minute& from, long long nMinutes)
{
    // A negative count works too: the unsigned product wraps round, and the addition wraps it
    // back. The start-up benchmark passes -1440 to get yesterday.
    const ULONGLONG ull = ToFileTime(from) + static_cast<ULONGLONG>(nMinutes) * 60 * 10000000ULL;
    FILETIME ft = {static_cast<DWORD>(ull), static_cast<DWORD>(ull >> 32)};
    SYSTEMTIME st;
    ::FileTimeToSystemTime(&ft, &st);
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute};
}

Minute NextNewYear()
{
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return {now.wYear + 1, 1, 1, 0, 0};
}

// The switches go in as given, so their last line must end in a newline, or the [input] heading
// would join it.
std::string StateText(const Minute& first, int nReservations, const std::string& switches)
{
    std::string text = "area = 13\n";
    if (!switches.empty())
    {
        text += "[switches]\n" + switches;
    }
    text += "[input]\nchannel-no = 1\nchannel = 3\nname = \"外部入力1\"\n"
            "[input]\nchannel-no = 2\nchannel = 4\nname = \"外部入力2\"\n";
    for (int i = 0; i < nReservations; ++i)
    {
        // With a start at 00:00, i = 2 gives ID 3 from 01:00 to 01:25; five minutes stay free
        // before the next.
        const Minute start = AddMinutes(first, 30LL * i);
        text += "[reservation]\nid = " + std::to_string(i + 1) +
                "\nchannel-no = 1\nchannel = 3\nchannel-name = \"外部入力1\"\nmode = 2\n" +
                Format("start = %04d-%02d-%02d %02d:%02d\n", start) +
                Format("end = %04d-%02d-%02d %02d:%02d\n", AddMinutes(start, 25)) + "title = \"番組" +
                std::to_string(i + 1) + "\"\ndescription = \"ベンチマークの番組\"\n";
    }
    return text;
}

std::string ScheduleLines(const Minute& first, int nReservations)
{
    std::string lines;
    for (int i = 0; i < nReservations; ++i)
    {
        char sz[96];
        const Minute start = AddMinutes(first, 30LL * i);
        // The second line for a start at 00:00 begins with 0002 and holds 00:30, the ID and start
        // StateText gives that reservation. %04d is only a least width: ID 10000 takes five
        // digits.
        std::snprintf(sz, sizeof sz, "%04d,0003,%4d/%02d/%02d_%02d:%02d,\"局%d\"\r\n", i + 1, start.nYear, start.nMonth,
                      start.nDay, start.nHour, start.nMinute, i + 1);
        lines += sz;
    }
    return lines;
}

// Sorts its own copy, so the caller's runs keep their order. {3, 1, 2} gives 2, {4, 1, 3, 2} gives
// 2.5, and no values give 0.
double Median(std::vector<double> values)
{
    if (values.empty())
    {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Fastest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Seconds()
{
    // Read once, as the frequency does not change while the system runs.
    static const double kFrequency = []
    {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / kFrequency;
}

} // namespace bench

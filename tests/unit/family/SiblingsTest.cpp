#include "family/Tollam.h"

#include "Scene.h"

#include <gtest/gtest.h>

#include <sddl.h>

#include <sstream>

namespace
{

using scene::Exists;
using scene::Path;

const wchar_t kMutex[] = L"Pomfray - Brenncok";

// The stand-in's program, as the build made it.
std::wstring StandinProgram()
{
    const std::string path = POMFRAY_STANDIN;
    wchar_t full[MAX_PATH * 2] = {};
    ::GetFullPathNameW(std::wstring(path.begin(), path.end()).c_str(), MAX_PATH * 2, full, nullptr);
    return full;
}

// The lines the stand-in recorded, split at their tabs.
std::vector<std::vector<std::wstring>> Records(const std::wstring& log)
{
    std::vector<std::vector<std::wstring>> records;
    std::wistringstream lines(scene::FromUtf8(scene::ReadFileBytes(log)));
    std::wstring line;
    while (std::getline(lines, line))
    {
        std::vector<std::wstring> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find(L'\t', start)) != std::wstring::npos; start = tab + 1)
        {
            fields.push_back(line.substr(start, tab - start));
        }
        fields.push_back(line.substr(start));
        records.push_back(fields);
    }
    return records;
}

std::vector<std::vector<std::wstring>> RecordsOf(const std::wstring& log, const std::wstring& kind)
{
    std::vector<std::vector<std::wstring>> found;
    for (auto& record : Records(log))
    {
        if (record[0] == kind)
        {
            found.push_back(record);
        }
    }
    return found;
}

std::wstring Hex(const void* value)
{
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
    return text;
}

// Each test's PomFray lives in a folder of its own whose name has blanks; the
// stand-in records into a file of the test. A stand-in still running at the
// end is closed.
class PomFrayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = Path(m_dir, L"Pom Fray 番組");
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(::CopyFileW(StandinProgram().c_str(), (m_folder + L"\\PomFray.exe").c_str(), TRUE))
            << testing::PrintToString(StandinProgram());
        m_log = Path(m_dir, L"pomfray.log");
        ::SetEnvironmentVariableW(L"POMFRAY_STANDIN_LOG", m_log.c_str());
    }
    void TearDown() override
    {
        CloseStandin();
        ::SetEnvironmentVariableW(L"POMFRAY_STANDIN_LOG", nullptr);
    }

    bool WaitUntilReady()
    {
        return scene::WaitUntil([&] { return !RecordsOf(m_log, L"ready").empty(); });
    }

    void CloseStandin()
    {
        const HWND window = ::FindWindowW(L"YorvanePomFrayStandin", nullptr);
        if (!window)
        {
            return;
        }
        DWORD pid = 0;
        ::GetWindowThreadProcessId(window, &pid);
        const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (process)
        {
            EXPECT_EQ(::WaitForSingleObject(process, 15000), WAIT_OBJECT_0);
            ::CloseHandle(process);
        }
    }

    TempDir m_dir;
    std::wstring m_folder;
    std::wstring m_log;
};

// A folder with blanks reaches PomFray as one argument, and the program that
// runs is the one named, not one found along the command line.
TEST_F(PomFrayTest, StartsFromAFolderWithBlanksAsOneArgument)
{
    // What an unquoted command line would run first.
    ASSERT_TRUE(::CopyFileW(StandinProgram().c_str(), Path(m_dir, L"Pom.exe").c_str(), TRUE));
    const CString path = tollam::FileBeside(m_folder.c_str(), L"\\PomFray.exe");
    ASSERT_EQ(std::wstring(path), m_folder + L"\\PomFray.exe");

    struct Case
    {
        bool silent;
        std::vector<std::wstring> arguments;
    };
    const Case cases[] = {{true, {m_folder + L"\\PomFray.exe", L"/s"}}, {false, {m_folder + L"\\PomFray.exe"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.silent);
        ::DeleteFileW(m_log.c_str());
        EXPECT_TRUE(tollam::StartPomFray(path, c.silent));
        ASSERT_TRUE(WaitUntilReady());

        const auto module = RecordsOf(m_log, L"module");
        ASSERT_EQ(module.size(), 1u);
        EXPECT_EQ(module[0][1], m_folder + L"\\PomFray.exe");
        const auto commandLine = RecordsOf(m_log, L"cmdline");
        ASSERT_EQ(commandLine.size(), 1u);
        EXPECT_EQ(commandLine[0][1], L"\"" + m_folder + L"\\PomFray.exe\"" + (c.silent ? L" /s" : L""));
        std::vector<std::wstring> arguments;
        for (const auto& record : RecordsOf(m_log, L"arg"))
        {
            arguments.push_back(record[2]);
        }
        EXPECT_EQ(arguments, c.arguments);
        CloseStandin();
    }
}

TEST_F(PomFrayTest, EmptyPathStartsNothing)
{
    EXPECT_FALSE(tollam::StartPomFray(CString(), true));
    EXPECT_TRUE(tollam::FileBeside(Path(m_dir, L"elsewhere").c_str(), L"\\PomFray.exe").IsEmpty());
    // Beside this test program there is no PomFray.
    CTollam tollam;
    ASSERT_TRUE(tollam.GetPomFrayPath().IsEmpty());
    EXPECT_FALSE(tollam.PomFrayExecute(true));
    EXPECT_FALSE(tollam.CheckPomFrayExecute());
}

// Checked first, then addressed: the codes reach PomFray's window with the
// sender's window and no data.
TEST_F(PomFrayTest, RunningPomFrayIsFoundAndReceivesCodes)
{
    CTollam tollam;
    tollam.m_hPomFrayWnd = reinterpret_cast<HWND>(1);
    EXPECT_FALSE(tollam.CheckPomFrayExecute());
    EXPECT_EQ(tollam.m_hPomFrayWnd, nullptr);

    ASSERT_TRUE(tollam::StartPomFray(tollam::FileBeside(m_folder.c_str(), L"\\PomFray.exe"), false));
    ASSERT_TRUE(WaitUntilReady());
    EXPECT_TRUE(tollam.CheckPomFrayExecute());
    ASSERT_NE(tollam.m_hPomFrayWnd, nullptr);
    EXPECT_EQ(Hex(tollam.m_hPomFrayWnd), RecordsOf(m_log, L"ready")[0][1]);

    const HWND sender = ::CreateWindowExW(0, L"STATIC", L"sender", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(sender, nullptr);
    tollam.SendPomFrayExecute(sender, 0x2A);
    tollam.SendPomFrayExecute(nullptr, 0xFFFFFFFF);
    ::DestroyWindow(sender);

    // The send waits for PomFray, so the records are there already.
    const auto codes = RecordsOf(m_log, L"copydata");
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], (std::vector<std::wstring>{L"copydata", L"2a", L"0", L"1", Hex(sender)}));
    EXPECT_EQ(codes[1], (std::vector<std::wstring>{L"copydata", L"ffffffff", L"0", L"1", L"0"}));

    CloseStandin();
    EXPECT_FALSE(tollam.CheckPomFrayExecute());
    EXPECT_EQ(tollam.m_hPomFrayWnd, nullptr);
}

int s_received = 0;

LRESULT CALLBACK CountCopyData(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
    {
        ++s_received;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// PomFray's mutex without its window: it runs, but there is nobody to send
// to, not even a window whose title only begins like PomFray's.
TEST(PomFrayWithoutWindowTest, RunsButNothingIsSent)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = CountCopyData;
    wc.lpszClassName = L"YorvaneNotPomFray";
    ::RegisterClassW(&wc);
    const HWND lookalike = ::CreateWindowExW(0, wc.lpszClassName, L"PomFray 2", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(lookalike, nullptr);
    const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, kMutex);
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a PomFray is running";

    CTollam tollam;
    EXPECT_TRUE(tollam.CheckPomFrayExecute());
    EXPECT_EQ(tollam.m_hPomFrayWnd, nullptr);
    tollam.SendPomFrayExecute(lookalike, 1);
    EXPECT_EQ(s_received, 0);

    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    ::DestroyWindow(lookalike);
    EXPECT_FALSE(tollam.CheckPomFrayExecute());
}

// PomFray running under another account (or elevated) holds a mutex that this
// program may not open: it runs all the same.
TEST(PomFrayWithoutAccessTest, MutexThatCannotBeOpenedStillMeansRunning)
{
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    // Owned by the system, with an empty access list: nobody else may open it.
    ASSERT_TRUE(
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:SYD:", SDDL_REVISION_1, &pDescriptor, nullptr));
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, pDescriptor, FALSE};
    const HANDLE mutex = ::CreateMutexW(&attributes, TRUE, kMutex);
    const DWORD dwCreated = ::GetLastError();
    ::LocalFree(pDescriptor);
    if (mutex == nullptr)
    {
        GTEST_SKIP() << "this account may not give the system a mutex: " << dwCreated;
    }
    ASSERT_NE(dwCreated, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a PomFray is running";
    const HANDLE probe = ::OpenMutexW(SYNCHRONIZE, FALSE, kMutex);
    const DWORD dwError = ::GetLastError();
    if (probe != nullptr)
    {
        ::CloseHandle(probe);
        ::CloseHandle(mutex);
        GTEST_SKIP() << "this system lets the mutex be opened all the same";
    }
    EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_ACCESS_DENIED));

    CTollam tollam;
    EXPECT_TRUE(tollam.CheckPomFrayExecute());
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    EXPECT_FALSE(tollam.CheckPomFrayExecute());
}

// The sibling tools count as installed once their file lies beside the
// program. The files placed here are empty and removed again.
TEST(SiblingPathTest, PathAppearsOnceTheFileIsBesideTheProgram)
{
    struct Case
    {
        const wchar_t* file;
        CString (CTollam::*get)();
    };
    const Case cases[] = {
        {L"\\Quarvel.exe", &CTollam::GetQuarvelPath},
        {L"\\Sendrick.exe", &CTollam::GetSendrickPath},
        {L"\\PomFray.exe", &CTollam::GetPomFrayPath},
    };
    CTollam tollam;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.file)));
        const std::wstring path = scene::ProgramFolder() + c.file;
        ASSERT_FALSE(Exists(path));
        EXPECT_TRUE((tollam.*c.get)().IsEmpty());
        scene::MakeFile(path, "");
        EXPECT_EQ(std::wstring((tollam.*c.get)()), path);
        ::DeleteFileW(path.c_str());
        EXPECT_TRUE((tollam.*c.get)().IsEmpty());
    }
}

} // namespace

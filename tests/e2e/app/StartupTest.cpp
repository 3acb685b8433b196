#include "Scene.h"

#include "app/HandOff.h"
#include "app/HandOffQueue.h"
#include "support/Placement.h"
#include "support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Answers a message box of the program (its title, its information icon)
// that says `text`, or begins with it and goes on in paragraphs of its own;
// returns the whole message.
std::wstring ExpectMessageAndAnswer(const wchar_t* text)
{
    HWND box = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, ui::IsMessageBox);
    if (box == nullptr)
    {
        ADD_FAILURE() << "no message box titled Yorvane";
        return std::wstring();
    }
    const std::wstring message = ui::MessageBoxText(box);
    EXPECT_TRUE(message == text || message.rfind(text + std::wstring(L"\n\n"), 0) == 0)
        << testing::PrintToString(message);
    EXPECT_TRUE(ui::HasIcon(box));
    EXPECT_TRUE(ui::PressButton(box, IDOK));
    return message;
}

// The folder from which a process loaded a library of that name, without a
// trailing backslash; empty when it holds none.
std::wstring LoadedFrom(DWORD processId, const wchar_t* name)
{
    HANDLE snap = INVALID_HANDLE_VALUE;
    // A snapshot taken while the process loads a module may fail: try again.
    for (int attempt = 0; attempt < 50 && snap == INVALID_HANDLE_VALUE; ++attempt)
    {
        snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
        if (snap == INVALID_HANDLE_VALUE)
        {
            ::Sleep(20);
        }
    }
    if (snap == INVALID_HANDLE_VALUE)
    {
        return L"(no snapshot)";
    }
    std::wstring folder;
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Module32FirstW(snap, &entry); more; more = ::Module32NextW(snap, &entry))
    {
        if (::CompareStringOrdinal(entry.szModule, -1, name, -1, TRUE) == CSTR_EQUAL)
        {
            folder = entry.szExePath;
            folder.erase(folder.find_last_of(L'\\'));
            break;
        }
    }
    ::CloseHandle(snap);
    return folder;
}

const wchar_t kMutexName[] = L"iEPG to mAgicTV5 External - Brenncok";
const wchar_t kUnreadable[] = L"iEPGファイルを読み取れません。";
const wchar_t kMissingFile[] = L"\"C:\\nowhere\\programme.tvpid\"";

const wchar_t kMissingPath[] = L"C:\\nowhere\\programme.tvpid";

// What a later start says when its running copy did not take its files in
// time and they wait in the queue, and when they cannot wait there either.
const std::wstring kLeftForLater = L"Yorvaneがほかの処理をしているため、すぐには予約できませんでした。"
                                   L"次のファイルは、Yorvaneの処理が終わりしだい予約します。\n\n" +
                                   std::wstring(kMissingPath);
const wchar_t kNotHandedOver[] = L"Yorvaneにファイルを渡せませんでした。";

// The files waiting in the queue, taken out of it.
std::vector<std::wstring> TakeQueued()
{
    std::vector<std::wstring> files;
    for (const CString& file : handoff::TakeQueuedFiles(Scene::QueueFolder().c_str()))
    {
        files.emplace_back(file.GetString());
    }
    return files;
}

// An analog iEPG file of a programme long over: read, it gets the message
// below; a file that is not read gets kUnreadable.
const char kOverProgramme[] = "Content-type: application/x-tv-program-info; charset=shift_jis\r\n"
                              "version: 1\r\nstation: NHK\r\nyear: 2009\r\nmonth: 4\r\ndate: 5\r\n"
                              "start: 21:00\r\nend: 21:54\r\nprogram-title: Over\r\n\r\n";
const wchar_t kOver[] = L"予約内時間が過ぎています。";

// The bound within which a later start hands its files over, shortened for
// the tests that wait it out (the programs a test starts inherit it).
constexpr DWORD kShortHandOffMs = 1000;
class ShortHandOff : ScopedVariable
{
public:
    ShortHandOff() : ScopedVariable(L"YORVANE_HANDOFF_WAIT_MS", std::to_wstring(kShortHandOffMs).c_str()) {}
};

// A hidden top-level window of the test titled Yorvane, on a thread of its
// own: a running copy's main dialog as a later start sees it (the system's
// dialog class, marked as taking files), or another program's window that
// carries the same title. The running copy records the paths an offer brings,
// taking them or not as it is told to answer; one that hangs stops in the
// offer's message until Resume, and only then tries to take the files. (A
// thread that reads its messages late would show the same on Windows; Wine
// withdraws a sent message that was not read when its sender gave up.)
class TitledWindow
{
public:
    enum class Kind
    {
        RunningCopy,    // takes the files and answers TRUE
        ClaimsButFails, // takes the files, then answers FALSE (an error after taking)
        Refuses,        // takes nothing and answers FALSE
        Hung,           // stops in the offer until Resume, then takes the files
        OtherProgram,   // plain window of another program: never offered anything
    };

    explicit TitledWindow(Kind kind) : m_kind(kind)
    {
        HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_resume = ::CreateEventW(nullptr, TRUE, kind != Kind::Hung, nullptr);
        m_thread = std::thread(
            [this, ready]
            {
                const bool bDialog = m_kind != Kind::OtherProgram;
                if (!bDialog)
                {
                    WNDCLASSW wc = {};
                    wc.lpfnWndProc = &TitledWindow::WindowProc;
                    wc.hInstance = ::GetModuleHandleW(nullptr);
                    wc.lpszClassName = L"YorvaneTestTitledWindow";
                    ::RegisterClassW(&wc); // fails harmlessly when registered already
                }
                m_hwnd =
                    ::CreateWindowExW(0, bDialog ? L"#32770" : L"YorvaneTestTitledWindow", kAppTitle, WS_OVERLAPPED, 0,
                                      0, 100, 100, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
                ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
                if (bDialog)
                {
                    ::SetWindowLongPtrW(m_hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&TitledWindow::DialogProc));
                    handoff::MarkTaking(m_hwnd, true);
                }
                ::SetEvent(ready);
                MSG msg;
                while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
                {
                    ::DispatchMessageW(&msg);
                }
            });
        ::WaitForSingleObject(ready, INFINITE);
        ::CloseHandle(ready);
    }
    ~TitledWindow()
    {
        Resume();
        ::PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        m_thread.join();
        ::CloseHandle(m_resume);
    }
    TitledWindow(const TitledWindow&) = delete;
    TitledWindow& operator=(const TitledWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    // A hung copy goes on with the offer it stopped in.
    void Resume() { ::SetEvent(m_resume); }
    // The paths of every offer taken, and how many offers came.
    std::vector<std::wstring> Received() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_received;
    }
    int Offers() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_offers;
    }

private:
    // Another program's window: counts what reaches it, takes nothing.
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TitledWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_COPYDATA && self)
        {
            std::lock_guard<std::mutex> lock(self->m_lock);
            ++self->m_offers;
            return FALSE;
        }
        if (message == WM_DESTROY)
        {
            ::PostQuitMessage(0);
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
    {
        auto* self = reinterpret_cast<TitledWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_COPYDATA && self)
        {
            ::WaitForSingleObject(self->m_resume, INFINITE);
            std::vector<CString> paths;
            bool bTaken = false;
            if (self->m_kind != Kind::Refuses)
            {
                bTaken = handoff::TakeOffer(reinterpret_cast<const COPYDATASTRUCT*>(lParam), paths);
            }
            std::lock_guard<std::mutex> lock(self->m_lock);
            ++self->m_offers;
            for (const CString& path : paths)
            {
                self->m_received.emplace_back(path.GetString());
            }
            const BOOL answer = bTaken && self->m_kind != Kind::ClaimsButFails;
            ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
            return TRUE;
        }
        if (message == WM_CLOSE)
        {
            ::DestroyWindow(hwnd);
            return TRUE;
        }
        if (message == WM_DESTROY)
        {
            ::PostQuitMessage(0);
        }
        return FALSE;
    }

    const Kind m_kind;
    HANDLE m_resume = nullptr;
    HWND m_hwnd = nullptr;
    mutable std::mutex m_lock;
    int m_offers = 0;
    std::vector<std::wstring> m_received;
    std::thread m_thread;
};

// One external input, not usable.
standin::State NoUsableInput()
{
    standin::State state;
    standin::Input input;
    input.channel.wChannelNo = 1;
    input.channel.dwChannel = 0x0101;
    input.channel.strName = L"外部入力1";
    input.bUsable = false;
    state.inputs = {input};
    return state;
}

} // namespace

TEST(StartupTest, WithoutMagicTvOnlyTheMessageIsShown)
{
    for (const bool withFile : {false, true})
    {
        SCOPED_TRACE(withFile ? "with a file" : "without a file");
        Scene scene(Scene::StandIn::Absent);
        ui::Process yorvane;
        const std::wstring file = scene.WriteFile(L"programme.tvpid", "not read");
        ASSERT_TRUE(scene.Start(yorvane, withFile ? L"\"" + file + L"\"" : std::wstring()));

        // It says where it looked, the program's folder first.
        const std::wstring message = ExpectMessageAndAnswer(L"mAgicTV5がインストールされていません。");
        const std::wstring where = L"mAgicTV5のライブラリTvpAcs.dllが、次のフォルダーのどれにもありませんでした。\n・" +
                                   scene.ProgramPath().substr(0, scene.ProgramPath().rfind(L'\\')) +
                                   L"（Yorvane.exeのあるフォルダー）\n";
        EXPECT_NE(message.find(where), std::wstring::npos) << testing::PrintToString(message);
        EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
        EXPECT_TRUE(ui::FindWindows(kAppTitle).empty());
    }
}

// mAgicTV5's libraries are there, and it refuses the connection: that is no
// missing installation, and the user is told what may help.
TEST(StartupTest, ARefusedConnectionIsToldApartFromAMissingMagicTv)
{
    Scene scene(Scene::StandIn::Present);
    standin::State state = standin::DefaultScene();
    state.switches.failing = {{"_TVM_Open@8", 7}};
    scene.WriteState(state);
    ui::Process yorvane;
    ASSERT_TRUE(scene.Start(yorvane));

    const std::wstring message = ExpectMessageAndAnswer(L"mAgicTV5に接続できません。");
    EXPECT_NE(message.find(L"mAgicTV5を一度起動してから"), std::wstring::npos) << testing::PrintToString(message);
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

TEST(StartupTest, WithoutAUsableInputTheUserIsTold)
{
    Scene scene(Scene::StandIn::Present);
    scene.WriteState(NoUsableInput());
    ui::Process yorvane;
    ASSERT_TRUE(scene.Start(yorvane));

    ExpectMessageAndAnswer(L"mAgicTV5の外部入力が使えません。");
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

TEST(StartupTest, WithoutAnArgumentTheDialogWaitsForTheUser)
{
    Scene scene(Scene::StandIn::Present);
    ui::Process yorvane;
    HWND dialog = scene.StartToMainDialog(yorvane);
    ASSERT_NE(dialog, nullptr);
    // The dialog opens in the middle of the screen, the about box on it.
    EXPECT_TRUE(IsCentredOn(dialog, WorkAreaAtCursor()));
    const auto texts = ui::ChildTexts(dialog);
    EXPECT_NE(
        std::find(texts.begin(), texts.end(), L"　mAgicTV用の外部プリセット登録は全て自動で行うようになりました。"),
        texts.end());

    // The system menu's about item (IDM_ABOUTBOX, 0x10) opens the about box.
    // Wine keeps menus per process, so the item is chosen by its command; its
    // text is string 101, which the resource tests check.
    ::PostMessageW(dialog, WM_SYSCOMMAND, 0x10, 0);
    HWND about = ui::WaitForWindow(L"バージョン情報 Yorvane", kWindowTimeoutMs);
    ASSERT_NE(about, nullptr);
    RECT dialogRect = {};
    ::GetWindowRect(dialog, &dialogRect);
    EXPECT_TRUE(IsCentredOn(about, dialogRect));
    const auto aboutTexts = ui::ChildTexts(about);
    EXPECT_NE(std::find(aboutTexts.begin(), aboutTexts.end(), L"Yorvane, Version " YORVANE_PROJECT_VERSION_W),
              aboutTexts.end());
    EXPECT_TRUE(ui::PressButton(about, IDOK));
    EXPECT_TRUE(ui::WaitForWindowGone(about, kWindowTimeoutMs));

    EXPECT_FALSE(yorvane.WaitForExit(0));
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

TEST(StartupTest, ALaterStartHandsOverAndEnds)
{
    Scene scene(Scene::StandIn::Present);
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);

    // Without an argument: nothing to import, the later start ends at once.
    {
        ui::Process second;
        ASSERT_TRUE(scene.Start(second));
        EXPECT_TRUE(second.WaitForExit(kExitTimeoutMs)) << "the later start did not end";
        EXPECT_EQ(ui::FindWindows(kAppTitle).size(), 1u) << "something besides the dialog showed";
    }

    // With a file: the running copy takes it and imports it (one that cannot
    // be read) after answering; the later start ends.
    {
        ui::Process second;
        ASSERT_TRUE(scene.Start(second, kMissingFile));
        ExpectMessageAndAnswer(kUnreadable);
        EXPECT_TRUE(second.WaitForExit(kExitTimeoutMs)) << "the later start did not end";
    }

    // The dialog stays for the user.
    EXPECT_FALSE(first.WaitForExit(200));
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

TEST(StartupTest, ALaterStartWaitsForTheRunningCopysDialog)
{
    Scene scene(Scene::StandIn::Present);
    // A running copy that has no window yet: only its mutex exists.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    ASSERT_NE(mutex, nullptr);

    ui::Process later;
    ASSERT_TRUE(scene.Start(later, kMissingFile));
    EXPECT_FALSE(later.WaitForExit(1000)) << "the later start did not wait for a dialog";

    // The dialog shows, and takes the file.
    TitledWindow dialog(TitledWindow::Kind::RunningCopy);
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(dialog.Received(), std::vector<std::wstring>{kMissingPath});
    EXPECT_EQ(ui::FindWindows(kAppTitle).size(), 1u) << "the later start showed something";
    ::CloseHandle(mutex);
}

TEST(StartupTest, ALaterStartRunsAsTheFirstOnceTheRunningCopyHasEnded)
{
    Scene scene(Scene::StandIn::Present);
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    ASSERT_NE(mutex, nullptr);

    ui::Process later;
    ASSERT_TRUE(scene.Start(later, kMissingFile));
    EXPECT_FALSE(later.WaitForExit(1000)) << "the later start did not wait for a dialog";

    // The running copy ends without having shown a dialog: the later start
    // imports its file itself.
    ::CloseHandle(mutex);
    ExpectMessageAndAnswer(kUnreadable);
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
}

// A copy runs but shows no dialog within the bound: the file waits in the
// queue, and the user is told so, by name. Where it cannot wait there either,
// the user is told which file was lost and why. Without a file nothing is
// lost, and nothing is said. A copy that ends while the user reads that the
// file waits leaves it to this start, which imports it.
TEST(StartupTest, ALaterStartThatCannotHandOverInTimeLeavesItsFileForLater)
{
    Scene scene(Scene::StandIn::Present);
    const ShortHandOff bound;
    // A running copy that never shows a dialog.
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    ASSERT_NE(mutex, nullptr);

    const ULONGLONG started = ::GetTickCount64();
    ui::Process withFile, withoutFile;
    ASSERT_TRUE(scene.Start(withFile, kMissingFile));
    ASSERT_TRUE(scene.Start(withoutFile));

    // The program tries until its bound.
    HWND box = ui::WaitForWindow(kAppTitle, kShortHandOffMs + kWindowTimeoutMs, ui::IsMessageBox);
    ASSERT_NE(box, nullptr) << "the later start gave up without a word";
    EXPECT_GE(::GetTickCount64() - started, kShortHandOffMs * 9 / 10);
    EXPECT_EQ(ui::MessageBoxText(box), kLeftForLater);
    EXPECT_TRUE(ui::HasIcon(box));
    EXPECT_TRUE(ui::PressButton(box, IDOK));
    EXPECT_TRUE(withFile.WaitForExit(kExitTimeoutMs));
    EXPECT_TRUE(withoutFile.WaitForExit(kExitTimeoutMs));
    EXPECT_TRUE(ui::FindWindows(kAppTitle).empty());
    EXPECT_EQ(TakeQueued(), std::vector<std::wstring>{kMissingPath});

    // A file where the queue's folder would be.
    const std::wstring folder = Scene::QueueFolder();
    ::CreateDirectoryW(folder.substr(0, folder.find_last_of(L'\\')).c_str(), nullptr);
    ::RemoveDirectoryW(folder.c_str());
    HANDLE blocker = ::CreateFileW(folder.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
    ::CloseHandle(blocker);
    ui::Process lost;
    ASSERT_TRUE(scene.Start(lost, kMissingFile));
    box = ui::WaitForWindow(kAppTitle, kShortHandOffMs + kWindowTimeoutMs, ui::IsMessageBox);
    ASSERT_NE(box, nullptr) << "the later start gave up without a word";
    const std::wstring text = ui::MessageBoxText(box);
    EXPECT_EQ(text.rfind(kNotHandedOver, 0), 0u) << testing::PrintToString(text);
    EXPECT_NE(text.find(std::wstring(L"\n") + kMissingPath + L"\n"), std::wstring::npos) << "the file is not named";
    EXPECT_NE(text.find(L"「" + folder + L"」"), std::wstring::npos) << "the reason is not told";
    EXPECT_TRUE(ui::PressButton(box, IDOK));
    EXPECT_TRUE(lost.WaitForExit(kExitTimeoutMs));
    ::DeleteFileW(folder.c_str());

    ui::Process outlasting;
    ASSERT_TRUE(scene.Start(outlasting, kMissingFile));
    box = ui::WaitForWindow(kAppTitle, kShortHandOffMs + kWindowTimeoutMs, ui::IsMessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(ui::MessageBoxText(box), kLeftForLater);
    ::CloseHandle(mutex);
    EXPECT_TRUE(ui::PressButton(box, IDOK));
    EXPECT_TRUE(ui::WaitForWindowGone(box, kWindowTimeoutMs));
    ExpectMessageAndAnswer(kUnreadable);
    EXPECT_TRUE(outlasting.WaitForExit(kExitTimeoutMs));
    EXPECT_TRUE(TakeQueued().empty());
}

// A running copy that does not answer (hung, or inside a vendor call that
// dispatches nothing) makes a later start leave its file in the queue within
// its bound and say so; and one that answers the offer too late finds the
// file taken back, so the file waits in the queue once, not also imported.
TEST(StartupTest, ALaterStartGivesUpOnARunningCopyThatDoesNotAnswer)
{
    Scene scene(Scene::StandIn::Present);
    const ShortHandOff bound;
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    ASSERT_NE(mutex, nullptr);
    TitledWindow hung(TitledWindow::Kind::Hung);

    const ULONGLONG started = ::GetTickCount64();
    ui::Process later;
    ASSERT_TRUE(scene.Start(later, kMissingFile));
    HWND box = ui::WaitForWindow(kAppTitle, kShortHandOffMs + kWindowTimeoutMs, ui::IsMessageBox);
    ASSERT_NE(box, nullptr) << "the later start still waits";
    const ULONGLONG took = ::GetTickCount64() - started;
    EXPECT_GE(took, kShortHandOffMs * 9 / 10);
    EXPECT_LT(took, kShortHandOffMs + 5000u) << "beyond its bound (and a cold start)";
    EXPECT_EQ(ui::MessageBoxText(box), kLeftForLater);

    // The running copy reads the offer now: the file is no longer its own.
    hung.Resume();
    const ULONGLONG deadline = ::GetTickCount64() + kWindowTimeoutMs;
    while (hung.Offers() == 0 && ::GetTickCount64() < deadline)
    {
        ::Sleep(20);
    }
    ASSERT_GE(hung.Offers(), 1) << "the late offer never reached the running copy";
    EXPECT_TRUE(hung.Received().empty()) << "the file was taken after the later start had queued it";
    EXPECT_TRUE(ui::PressButton(box, IDOK));
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
    EXPECT_EQ(TakeQueued(), std::vector<std::wstring>{kMissingPath});
    ::CloseHandle(mutex);
}

// Files left in the queue are the running copy's as soon as its thread is
// free: a copy that starts takes those an ended copy left, and a copy that
// shows its dialog takes those left meanwhile when it is told so.
TEST(StartupTest, FilesLeftInTheQueueAreImportedByTheRunningCopy)
{
    Scene scene(Scene::StandIn::Present);
    const std::wstring over = scene.WriteFile(L"over.tvpi", kOverProgramme);
    DWORD error = 0;
    ASSERT_TRUE(handoff::QueueFiles(Scene::QueueFolder().c_str(), {over.c_str()}, error)) << error;

    ui::Process first;
    ASSERT_TRUE(scene.Start(first));
    ExpectMessageAndAnswer(kOver);
    HWND dialog = WaitForMainDialog();
    ASSERT_NE(dialog, nullptr);

    ASSERT_TRUE(handoff::QueueFiles(Scene::QueueFolder().c_str(), {over.c_str()}, error)) << error;
    ::PostMessageW(dialog, handoff::QueuedMessage(), 0, 0);
    ExpectMessageAndAnswer(kOver);
    EXPECT_TRUE(TakeQueued().empty());

    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

// A running copy that took the files but then failed before answering
// (answering FALSE) still owns them: the later start ends and offers nothing
// again. One that refuses is offered the files again until the bound, and
// then they wait in the queue.
TEST(StartupTest, AnOfferTakenIsNeverMadeAgain)
{
    Scene scene(Scene::StandIn::Present);
    const ShortHandOff bound;
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, kMutexName);
    ASSERT_NE(mutex, nullptr);
    {
        TitledWindow copy(TitledWindow::Kind::ClaimsButFails);
        ui::Process later;
        ASSERT_TRUE(scene.Start(later, kMissingFile));
        EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
        EXPECT_EQ(copy.Offers(), 1);
        EXPECT_EQ(copy.Received(), std::vector<std::wstring>{kMissingPath});
        EXPECT_TRUE(ui::FindWindows(kAppTitle).size() == 1u) << "the later start showed something";
    }
    {
        TitledWindow copy(TitledWindow::Kind::Refuses);
        ui::Process later;
        ASSERT_TRUE(scene.Start(later, kMissingFile));
        ExpectMessageAndAnswer(kLeftForLater.c_str());
        EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
        EXPECT_GT(copy.Offers(), 1);
        EXPECT_TRUE(copy.Received().empty());
        EXPECT_EQ(TakeQueued(), std::vector<std::wstring>{kMissingPath});
    }
    ::CloseHandle(mutex);
}

// The running copy's dialog is found by its own caption, class and mark,
// whatever either copy's file is called (a browser saves a second download as
// "Yorvane (1).exe"); another program's window of the same title is never
// offered the file.
TEST(StartupTest, AHandOffReachesTheDialogWhateverTheProgramIsCalled)
{
    Scene scene(Scene::StandIn::Present);
    TitledWindow other(TitledWindow::Kind::OtherProgram);
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);
    ::SetWindowPos(other.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    for (const std::wstring& program : {scene.ProgramPath(), scene.CopyProgram(L"copy\\yorvane.exe"),
                                        scene.CopyProgram(L"download\\Yorvane (1).exe")})
    {
        SCOPED_TRACE(program);
        ui::Process later;
        ASSERT_TRUE(scene.Start(later, kMissingFile, program));
        ExpectMessageAndAnswer(kUnreadable);
        EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs)) << "the later start did not end";
    }
    EXPECT_EQ(other.Offers(), 0) << "another program's window was offered the file";

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

// A running copy that has no connection to mAgicTV5 (it shows the
// not-installed message and ends) takes no file: the later start runs once
// it has ended and tells the user itself.
TEST(StartupTest, ARunningCopyWithoutMagicTvTakesNoFile)
{
    Scene scene(Scene::StandIn::Absent);
    ui::Process first;
    ASSERT_TRUE(scene.Start(first));
    HWND box = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs, ui::IsMessageBox);
    ASSERT_NE(box, nullptr);

    ui::Process later;
    ASSERT_TRUE(scene.Start(later, kMissingFile));
    EXPECT_FALSE(later.WaitForExit(1500)) << "the running copy took the file";

    EXPECT_TRUE(ui::PressButton(box, IDOK));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
    ExpectMessageAndAnswer(L"mAgicTV5がインストールされていません。");
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
}

// A later start started in another folder names its file relative to that
// folder, as a command prompt passes it: the running copy reads that file,
// not one of its own folder's.
TEST(StartupTest, ARelativePathIsReadFromTheLaterStartsFolder)
{
    Scene scene(Scene::StandIn::Present);
    const std::wstring elsewhere = scene.Folder() + L"elsewhere";
    ASSERT_TRUE(::CreateDirectoryW(elsewhere.c_str(), nullptr));
    scene.WriteFile(L"elsewhere\\over.tvpi", kOverProgramme);
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);

    ui::Process later;
    ASSERT_TRUE(later.Start(L"\"" + scene.ProgramPath() + L"\" over.tvpi", elsewhere.c_str()));
    ExpectMessageAndAnswer(kOver);
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

// An older sender hands its command line over as it is, unmarked (dwData 0),
// and waits in SendMessageW without ever sending it again: the running copy
// takes it as it takes its own command line.
TEST(StartupTest, AnOlderSendersCommandLineIsTaken)
{
    Scene scene(Scene::StandIn::Present);
    const std::wstring path = scene.WriteFile(L"over.tvpi", kOverProgramme);
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);

    std::wstring line = L"\"" + path + L"\"";
    COPYDATASTRUCT cds = {};
    cds.cbData = static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t));
    cds.lpData = line.data();
    DWORD_PTR answer = FALSE;
    ASSERT_TRUE(::SendMessageTimeoutW(dialog, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                                      kWindowTimeoutMs, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    ExpectMessageAndAnswer(kOver);

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

// Nobody can make an offer's claim before the later start does: an object
// made beforehand under a name built from the later start's process ID and a
// count from 0, holding no count, leaves the file to the running copy (which
// imports it) instead of to nobody.
TEST(StartupTest, AClaimMadeBeforehandUnderAGuessableNameLosesNoFile)
{
    Scene scene(Scene::StandIn::Present);
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);

    // The later start waits, suspended, until the names are taken.
    std::wstring command = L"\"" + scene.ProgramPath() + L"\" " + kMissingFile;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION later = {};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                 scene.Folder().c_str(), &startup, &later));
    std::vector<HANDLE> taken;
    for (int count = 0; count < 4; ++count)
    {
        const std::wstring name =
            L"Local\\Yorvane hand-off " + std::to_wstring(later.dwProcessId) + L"-" + std::to_wstring(count);
        taken.push_back(::CreateSemaphoreW(nullptr, 0, 1, name.c_str()));
    }
    ::ResumeThread(later.hThread);

    ExpectMessageAndAnswer(kUnreadable);
    EXPECT_EQ(::WaitForSingleObject(later.hProcess, kExitTimeoutMs), WAIT_OBJECT_0);
    ::TerminateProcess(later.hProcess, 1);
    ::CloseHandle(later.hThread);
    ::CloseHandle(later.hProcess);
    for (HANDLE semaphore : taken)
    {
        ::CloseHandle(semaphore);
    }

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

// Any program on the desktop can offer any path. A pipe is no iEPG file: the
// running copy says at once that it cannot read it, instead of reading from
// the pipe, or waiting on it, as from a file.
TEST(StartupTest, AHandedOverPipeIsNotReadAsAFile)
{
    Scene scene(Scene::StandIn::Present);
    const std::wstring pipe = L"\\\\.\\pipe\\yorvane-e2e-" + std::to_wstring(::GetCurrentProcessId());
    // A pipe that never sends anything: reading it would wait for good.
    HANDLE server =
        ::CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);

    ui::Process later;
    ASSERT_TRUE(scene.Start(later, L"\"" + pipe + L"\""));
    ExpectMessageAndAnswer(kUnreadable);
    EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
    ::CloseHandle(server);

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

namespace
{

// Whether one top-level window is above another.
bool IsAbove(HWND upper, HWND lower)
{
    for (HWND hwnd = ::GetWindow(upper, GW_HWNDNEXT); hwnd; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT))
    {
        if (hwnd == lower)
        {
            return true;
        }
    }
    return false;
}

} // namespace

// A second start without a file brings the running copy's dialog to the
// front, restored when it was minimised, as single-instance programs do.
TEST(StartupTest, ALaterStartWithoutAFileBringsTheRunningCopyForward)
{
    Scene scene(Scene::StandIn::Present);
    ui::Process first;
    HWND dialog = scene.StartToMainDialog(first);
    ASSERT_NE(dialog, nullptr);
    RECT rect = {};
    ::GetWindowRect(dialog, &rect);
    const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};

    auto pump = [](DWORD ms)
    {
        const ULONGLONG until = ::GetTickCount64() + ms;
        do
        {
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            {
                ::DispatchMessageW(&msg);
            }
            ::Sleep(20);
        } while (::GetTickCount64() < until);
    };
    for (const bool minimised : {false, true})
    {
        SCOPED_TRACE(minimised ? "minimised" : "behind another program's window");
        // Another program in front, over the dialog.
        HWND other = ::CreateWindowExW(0, L"EDIT", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, middle.x - 300,
                                       middle.y - 200, 600, 400, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(other, nullptr);
        if (minimised)
        {
            ::ShowWindowAsync(dialog, SW_MINIMIZE);
        }
        ::SetForegroundWindow(other);
        pump(500);
        ASSERT_EQ(::IsIconic(dialog), minimised ? TRUE : FALSE);
        ASSERT_NE(::GetForegroundWindow(), dialog);
        ASSERT_TRUE(IsAbove(other, dialog));

        ui::Process later;
        ASSERT_TRUE(scene.Start(later));
        EXPECT_TRUE(later.WaitForExit(kExitTimeoutMs));
        const ULONGLONG deadline = ::GetTickCount64() + kWindowTimeoutMs;
        while ((::GetForegroundWindow() != dialog || !IsAbove(dialog, other)) && ::GetTickCount64() < deadline)
        {
            pump(50);
        }
        EXPECT_EQ(::GetForegroundWindow(), dialog) << "the running copy stayed behind";
        EXPECT_FALSE(::IsIconic(dialog));
        EXPECT_TRUE(IsAbove(dialog, other)) << "the dialog is not on top";
        EXPECT_EQ(ui::FindWindows(kAppTitle).size(), 1u) << "something besides the dialog showed";

        ::DestroyWindow(other);
    }

    EXPECT_TRUE(ui::PressButton(dialog, IDCANCEL));
    EXPECT_TRUE(first.WaitForExit(kExitTimeoutMs));
}

namespace
{

// Where mAgicTV5's libraries are, besides the copies planted in the folder the
// program is started in. They must be loaded from there, or from nowhere.
struct LibraryCase
{
    const char* name;
    const wchar_t* folder; // a folder of the scene holding the stand-in, or null
    bool onPath;           // that folder is on PATH, after the start folder
};

void PrintTo(const LibraryCase& c, std::ostream* os)
{
    *os << c.name;
}

class LibraryLoadTest : public testing::TestWithParam<LibraryCase>
{
};

const LibraryCase kLibraryCases[] = {
    {"OnlyInTheStartFolder", nullptr, false},
    {"BesideTheProgram", L"app", false},
    {"InAPathFolder", L"magictv", true},
};

} // namespace

TEST_P(LibraryLoadTest, NeverFromTheFolderTheProgramIsStartedIn)
{
    const LibraryCase& c = GetParam();
    Scene scene(Scene::StandIn::Absent);
    // A download folder holding libraries of mAgicTV5's names: working ones,
    // so that loading them would show.
    const std::wstring start = scene.CopyStandIn(L"");
    std::wstring expected;
    if (c.folder)
    {
        expected = scene.CopyStandIn(c.folder);
    }
    if (c.onPath)
    {
        // The start folder as it stands and as a relative entry, and an empty
        // entry, come first.
        scene.PrependToPath(start + L";.;;" + expected);
    }

    ui::Process yorvane;
    ASSERT_TRUE(scene.Start(yorvane));
    HWND window = ui::WaitForWindow(kAppTitle, kWindowTimeoutMs);
    ASSERT_NE(window, nullptr) << "nothing titled Yorvane showed";
    // TvmCtl.dll's helper comes from its folder too. In a PATH folder that
    // holds the stand-in, TvpAcs.dll opens only when its own later load by
    // bare name finds its helper there: the dialog shows.
    for (const wchar_t* library : {L"TvpAcs.dll", L"TvmCtl.dll", L"TvmCore.dll"})
    {
        EXPECT_EQ(LoadedFrom(yorvane.Id(), library), expected) << library;
    }
    if (c.folder)
    {
        EXPECT_FALSE(ui::IsMessageBox(window));
        EXPECT_TRUE(ui::PressButton(window, IDCANCEL));
    }
    else
    {
        ASSERT_TRUE(ui::IsMessageBox(window));
        EXPECT_EQ(FirstParagraph(ui::MessageBoxText(window)), L"mAgicTV5がインストールされていません。");
        EXPECT_TRUE(ui::PressButton(window, IDOK));
    }
    EXPECT_TRUE(yorvane.WaitForExit(kExitTimeoutMs));
}

INSTANTIATE_TEST_SUITE_P(Folders, LibraryLoadTest, testing::ValuesIn(kLibraryCases),
                         [](const testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

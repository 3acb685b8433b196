// The stand-in's writing side: the registration window "新規予約" with the
// notification that answers it, the change window "予約変更", and a stop of a
// stored reservation. The windows are modal inside the entry-point call, so
// each call runs on a thread of its own while the test drives its window, as
// a user or a program's worker thread would.
#include "StandinScene.h"

#include "DialogIds.h"
#include "driver/UiDriver.h"
#include "magictv/VendorApi.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{

using standin::Answer;
using standin::DialogAnswer;

const wchar_t kNewTitle[] = L"新規予約";
const wchar_t kModifyTitle[] = L"予約変更";

// Set by the thread that made a call once the call has returned.
HANDLE g_hCallReturned = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

struct Notification
{
    int nCode;
    DWORD dwData;
    DWORD dwThread;
    bool bAfterReturn; // the call had returned when the callback ran
};

class Notifications
{
public:
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_received.clear();
    }
    void Add(const Notification& n)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_received.push_back(n);
        }
        m_arrived.notify_all();
    }
    // Waits up to timeoutMs for at least one, and gives all that came.
    std::vector<Notification> Wait(DWORD timeoutMs)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_arrived.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return !m_received.empty(); });
        return m_received;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<Notification> m_received;
};

Notifications g_notifications;

// The callback given to _TVM_Open@8. It waits for the call to return: a
// stand-in that waited for the callback inside the call would be seen here
// as a notification that came before the return.
void CALLBACK OnNotify(int nCode, DWORD dwData)
{
    bool bAfterReturn = ::WaitForSingleObject(g_hCallReturned, 5000) == WAIT_OBJECT_0;
    g_notifications.Add({nCode, dwData, ::GetCurrentThreadId(), bAfterReturn});
}

// Titles of the windows created on a thread, seen by a CBT hook: a window
// answered at once is gone before anyone could look for it.
thread_local std::vector<std::wstring>* t_pCreated = nullptr;

LRESULT CALLBACK WatchCreation(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND && t_pCreated != nullptr)
    {
        LPCWSTR pszName = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszName;
        if (pszName != nullptr && !IS_INTRESOURCE(pszName))
        {
            t_pCreated->push_back(pszName);
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

bool IsOwnWindow(HWND hwnd)
{
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hwnd, &pid);
    return pid == ::GetCurrentProcessId();
}

// A window of this process with the title (tests of other builds may show
// one of the same title at the same time).
HWND WaitForOwnWindow(const wchar_t* pszTitle)
{
    return ui::WaitForWindow(pszTitle, 10000, IsOwnWindow);
}

// One entry-point call on a thread of its own, watched for the windows it
// creates. A call left waiting in a window is cancelled when the test ends.
class Call
{
public:
    explicit Call(std::function<DWORD()> call)
        : m_hDone(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_thread(&Call::Run, this, std::move(call))
    {
    }
    ~Call()
    {
        while (!Wait(20))
        {
            for (const wchar_t* title : {kNewTitle, kModifyTitle})
            {
                for (HWND hwnd : ui::FindWindows(title))
                {
                    if (IsOwnWindow(hwnd))
                    {
                        ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
                    }
                }
            }
        }
        m_thread.join();
        ::CloseHandle(m_hDone);
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    bool Wait(DWORD timeoutMs) { return ::WaitForSingleObject(m_hDone, timeoutMs) == WAIT_OBJECT_0; }
    // The call's answer; the call must have returned.
    DWORD Result()
    {
        EXPECT_TRUE(Wait(10000)) << "the call has not returned";
        return m_dwResult;
    }
    DWORD Thread() const { return m_dwThread; }
    const std::vector<std::wstring>& Created() const { return m_created; }

private:
    void Run(std::function<DWORD()> call)
    {
        m_dwThread = ::GetCurrentThreadId();
        t_pCreated = &m_created;
        HHOOK hHook = ::SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, m_dwThread);
        m_dwResult = call();
        ::SetEvent(g_hCallReturned);
        if (hHook != nullptr)
        {
            ::UnhookWindowsHookEx(hHook);
        }
        t_pCreated = nullptr;
        ::SetEvent(m_hDone);
    }

    HANDLE m_hDone;
    DWORD m_dwResult = 0xFFFFFFFF;
    DWORD m_dwThread = 0;
    std::vector<std::wstring> m_created;
    std::thread m_thread;
};

bool Contains(const std::vector<std::wstring>& texts, const wchar_t* text)
{
    for (const std::wstring& t : texts)
    {
        if (t == text)
        {
            return true;
        }
    }
    return false;
}

// A programme as a caller hands it over, every field set.
tagTVMRESERVEINFO Programme()
{
    tagTVMRESERVEINFO r;
    std::memset(&r, 0, sizeof r);
    r.dwReserved = 0x55;
    r.ChannelInfo.wReserved1 = 3;
    r.ChannelInfo.wChannelNo = 2;
    r.ChannelInfo.dwChannel = 0x0102;
    std::strcpy(r.ChannelInfo.szName, "\x8A\x4F\x95\x94\x93\xFC\x97\xCD"
                                      "2"); // 外部入力2
    r.ChannelInfo.dwReserved3 = 33;
    r.ChannelInfo.wReserved4 = 44;
    r.ChannelInfo.wReserved5 = 55;
    r.stStart = {2009, 4, 0, 6, 6, 30, 0, 0}; // a Monday
    r.stEnd = {2009, 4, 0, 6, 7, 0, 0, 0};
    r.dwMode = 2;
    std::strcpy(r.szTitle, "\x83\x65\x83\x58\x83\x67\x94\xD4\x91\x67"); // テスト番組
    std::strcpy(r.szDescription, "\x88\xEA\x8D\x73\x96\xDA\n"           // 一行目
                                 "\x93\xF1\x8D\x73\x96\xDA");           // 二行目
    r.dwContinue = 0x0B042812;                                          // Monday and Thursday until 2010-04-11
    r.bReserved1 = 11;
    r.bOption = 1;
    r.bGenre = 44;
    r.bReserved2 = 22;
    return r;
}

// One stored reservation, ID 7 on input 1, in the default scene's inputs.
standin::State StoredScene()
{
    standin::State state =
        Scene({Input(1, 0x0101, "外部入力1"), Input(2, 0x0102, "外部入力2"), Input(3, 0x0103, "unusable")});
    state.dwNextID = 8;
    state.inputs[1].channel.dwReserved3 = 9;
    state.inputs[2].bUsable = false;
    standin::Reservation r;
    r.dwReserveID = 7;
    r.channel.wChannelNo = 1;
    r.channel.dwChannel = 0x0101;
    r.channel.strName = L"外部入力1";
    r.stStart = {2009, 4, 0, 7, 21, 0, 0, 0};
    r.stEnd = {2009, 4, 0, 7, 21, 54, 0, 0};
    r.dwMode = 2;
    r.strTitle = L"元の番組";
    r.strDescription = L"line one\nline two";
    r.bGenre = 3;
    state.reservations.push_back(r);
    return state;
}

class StandinWindowsTest : public StandinScene
{
protected:
    void SetUp() override
    {
        StandinScene::SetUp();
        g_notifications.Clear();
        ::ResetEvent(g_hCallReturned);
    }
    void TearDown() override
    {
        if (m_tvmCtl)
        {
            Tvm<tv::TvmClose>()(m_hTvm, 0);
        }
        m_tvmCtl.reset();
        StandinScene::TearDown();
    }

    void Open()
    {
        m_tvmCtl = LoadStandin(L"TvmCtl.dll");
        ASSERT_NE(m_tvmCtl.get(), nullptr);
        ASSERT_EQ(Tvm<tv::TvmOpen>()(&m_hTvm, OnNotify), 0u);
    }
    template <typename E> typename E::Fn* Tvm() { return Entry<E>(m_tvmCtl); }

    // A new call: the previous one's notifications are forgotten.
    std::unique_ptr<Call> Start(std::function<DWORD()> call)
    {
        g_notifications.Clear();
        ::ResetEvent(g_hCallReturned);
        return std::unique_ptr<Call>(new Call(std::move(call)));
    }
    std::unique_ptr<Call> Register(DWORD dwFlag, tagTVMRESERVEINFO* pRecord)
    {
        auto fn = Tvm<tv::TvmSetReservation>();
        DWORD hTvm = m_hTvm;
        return Start([=] { return fn(hTvm, dwFlag, pRecord); });
    }
    std::unique_ptr<Call> Change(DWORD dwReserveID, tagTVMRESERVEINFO* pRecord)
    {
        auto fn = Tvm<tv::TvmOpenModifyReservationDialog>();
        DWORD hTvm = m_hTvm;
        return Start([=] { return fn(hTvm, dwReserveID, pRecord); });
    }

    std::vector<tagTVMRESERVEINFO> Reservations() { return ListReservations(m_tvmCtl, m_hTvm); }
    // The stored reservation with the ID; its dwReserveID is 0 when none is.
    tagTVMRESERVEINFO Stored(DWORD dwReserveID)
    {
        for (const tagTVMRESERVEINFO& r : Reservations())
        {
            if (r.dwReserveID == dwReserveID)
            {
                return r;
            }
        }
        tagTVMRESERVEINFO none;
        std::memset(&none, 0, sizeof none);
        return none;
    }

    Library m_tvmCtl;
    DWORD m_hTvm = 0;
};

TEST_F(StandinWindowsTest, OkInTheRegistrationWindowStoresTheRecordAndNotifiesAfterTheCall)
{
    WriteState(StoredScene());
    Open();
    tagTVMRESERVEINFO record = Programme();
    const tagTVMRESERVEINFO sent = record;
    std::unique_ptr<Call> call = Register(1, &record);

    HWND hwnd = WaitForOwnWindow(kNewTitle);
    ASSERT_NE(hwnd, nullptr);
    // The programme as the record gives it, and the scene's input for it.
    EXPECT_EQ(ui::ControlText(hwnd, IDC_NEWRES_CHANNEL), L"外部入力2");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_NEWRES_INPUT), L"外部入力2 (0x0102)");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_NEWRES_START), L"2009/04/06(月) 06:30");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_NEWRES_END), L"2009/04/06(月) 07:00");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_NEWRES_TITLE), L"テスト番組");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_NEWRES_DESCRIPTION), L"一行目\r\n二行目");
    EXPECT_NE(::GetDlgItem(hwnd, IDCANCEL), nullptr);

    // The call waits in the window, and holds no lock meanwhile: the scene
    // can be read and changed, and OK stores into the scene as it then is.
    EXPECT_FALSE(call->Wait(0));
    EXPECT_EQ(Tvm<tv::TvmDeleteReservation>()(m_hTvm, 7), 0u);

    ASSERT_TRUE(ui::PressButton(hwnd, IDOK));
    EXPECT_EQ(call->Result(), 0u);
    EXPECT_TRUE(ui::WaitForWindowGone(hwnd, 5000));

    std::vector<Notification> received = g_notifications.Wait(5000);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].nCode, 2);
    EXPECT_EQ(received[0].dwData, 8u);
    EXPECT_NE(received[0].dwThread, call->Thread());
    EXPECT_TRUE(received[0].bAfterReturn);

    // Every field of the record, under the new ID; the caller's record is
    // left as it was.
    EXPECT_EQ(std::memcmp(&record, &sent, sizeof record), 0);
    std::vector<tagTVMRESERVEINFO> stored = Reservations();
    ASSERT_EQ(stored.size(), 1u);
    tagTVMRESERVEINFO expected = sent;
    expected.dwReserveID = 8;
    EXPECT_EQ(std::memcmp(&stored[0], &expected, sizeof expected), 0);
    const standin::State state = ReadState();
    EXPECT_EQ(state.dwNextID, 9u);
    ASSERT_EQ(state.reservations.size(), 1u);
    EXPECT_EQ(state.reservations[0].dwReserveID, 8u);
    EXPECT_EQ(state.reservations[0].strTitle, L"テスト番組");
}

TEST_F(StandinWindowsTest, RegistrationWindowBelongsToTheCallersActiveWindow)
{
    Open();
    tagTVMRESERVEINFO record = Programme();
    std::atomic<HWND> hOwner(nullptr);
    auto fn = Tvm<tv::TvmSetReservation>();
    DWORD hTvm = m_hTvm;
    std::unique_ptr<Call> call = Start(
        [&]
        {
            hOwner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                       nullptr, nullptr, nullptr, nullptr);
            ::SetActiveWindow(hOwner.load());
            DWORD result = fn(hTvm, 1, &record);
            ::DestroyWindow(hOwner.load());
            return result;
        });
    HWND hwnd = WaitForOwnWindow(kNewTitle);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(::GetWindow(hwnd, GW_OWNER), hOwner.load());
    EXPECT_FALSE(::IsWindowEnabled(hOwner.load())); // modal
    ASSERT_TRUE(ui::PressButton(hwnd, IDCANCEL));
    EXPECT_EQ(call->Result(), 0u);
}

enum class Press
{
    Ok,
    Cancel,
    Nothing, // the stand-in answers, or shows no window
};

TEST_F(StandinWindowsTest, RegistrationAnswersAsTheSwitchesSay)
{
    const int kNone = -1;
    struct Case
    {
        std::vector<Switch> switches;
        DWORD dwFlag;
        Press press;
        DWORD dwResult;
        int nCode; // the notification's code, or kNone
        bool bStored;
    };
    const Case cases[] = {
        {{}, 1, Press::Ok, 0, 2, true},
        {{}, 1, Press::Cancel, 0, 1, false},
        {{RegisterCancel(Answer::Notify, 5)}, 1, Press::Cancel, 0, 5, false},
        {{RegisterCancel(Answer::Return, 6)}, 1, Press::Cancel, 6, kNone, false},
        {{RegisterCancel(Answer::None)}, 1, Press::Cancel, 0, kNone, false},
        {{RegisterOk(Answer::Return, 3)}, 1, Press::Ok, 3, kNone, false},
        {{RegisterOk(Answer::None)}, 1, Press::Ok, 0, kNone, true},
        {{RegisterOk(Answer::Notify, 4)}, 1, Press::Ok, 0, 4, true},
        {{Dialogs(DialogAnswer::Ok)}, 1, Press::Nothing, 0, 2, true},
        {{Dialogs(DialogAnswer::Cancel)}, 1, Press::Nothing, 0, 1, false},
        {{Dialogs(DialogAnswer::Cancel), RegisterCancel(Answer::Return, 7)}, 1, Press::Nothing, 7, kNone, false},
        {{Dialogs(DialogAnswer::Ok), DialogDelay(300)}, 1, Press::Nothing, 0, 2, true},
        // Flag 0 registers without a window, whatever would answer one.
        {{}, 0, Press::Nothing, 0, 2, true},
        {{Dialogs(DialogAnswer::Cancel)}, 0, Press::Nothing, 0, 2, true},
        {{Fail("_TVM_SetReservation@12", 7)}, 1, Press::Nothing, 7, kNone, false},
    };
    Open();
    for (const Case& c : cases)
    {
        standin::State scene = Switched(Scene({}), c.switches);
        scene.dwNextID = 5;
        SCOPED_TRACE(Fields(scene) + "flag " + std::to_string(c.dwFlag) + ", press " +
                     std::to_string(static_cast<int>(c.press)));
        WriteState(scene);
        tagTVMRESERVEINFO record = Programme();
        std::unique_ptr<Call> call = Register(c.dwFlag, &record);
        if (c.press != Press::Nothing)
        {
            HWND hwnd = WaitForOwnWindow(kNewTitle);
            ASSERT_NE(hwnd, nullptr);
            ASSERT_TRUE(ui::PressButton(hwnd, c.press == Press::Ok ? IDOK : IDCANCEL));
        }
        EXPECT_EQ(call->Result(), c.dwResult);
        // A window answered by the stand-in was a real one all the same.
        bool bWindow = c.dwFlag != 0 && scene.switches.failing.empty();
        EXPECT_EQ(Contains(call->Created(), kNewTitle), bWindow);

        if (c.nCode == kNone)
        {
            // Nothing is to come: give a stray notification time to show.
            ::Sleep(300);
            EXPECT_TRUE(g_notifications.Wait(0).empty());
        }
        else
        {
            std::vector<Notification> received = g_notifications.Wait(5000);
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].nCode, c.nCode);
            EXPECT_EQ(received[0].dwData, c.bStored ? 5u : 0u);
            EXPECT_TRUE(received[0].bAfterReturn);
        }
        std::vector<tagTVMRESERVEINFO> stored = Reservations();
        ASSERT_EQ(stored.size(), c.bStored ? 1u : 0u);
        if (c.bStored)
        {
            EXPECT_EQ(stored[0].dwReserveID, 5u);
            EXPECT_STREQ(stored[0].szTitle, record.szTitle);
            EXPECT_EQ(ReadState().dwNextID, 6u);
        }
    }
}

TEST_F(StandinWindowsTest, ChangeWindowEditsTitleDescriptionAndInput)
{
    WriteState(StoredScene());
    Open();
    // The caller's record: the stored reservation with the title it wants.
    tagTVMRESERVEINFO record = Stored(7);
    ASSERT_EQ(record.dwReserveID, 7u);
    std::strcpy(record.szTitle,
                "\x8C\xC4\x82\xD1\x8F\x6F\x82\xB5\x91\xA4\x82\xCC\x94\xD4\x91\x67\x96\xBC"); // 呼び出し側の番組名
    const tagTVMRESERVEINFO sent = record;
    std::unique_ptr<Call> call = Change(7, &record);

    HWND hwnd = WaitForOwnWindow(kModifyTitle);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_ID), L"7");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_START), L"2009/04/07(火) 21:00");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_END), L"2009/04/07(火) 21:54");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_TITLE), L"呼び出し側の番組名");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_DESCRIPTION), L"line one\r\nline two");
    // The usable inputs, the reservation's own selected.
    HWND hList = ::GetDlgItem(hwnd, IDC_MODRES_INPUT);
    ASSERT_NE(hList, nullptr);
    EXPECT_EQ(::SendMessageW(hList, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_INPUT), L"外部入力1 (0x0101)");
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_ERROR), L"");

    // Texts that cannot go into the record keep the window open and say why.
    struct Refused
    {
        int nControl;
        std::wstring text;
        const wchar_t* why;
    };
    const Refused refused[] = {
        {IDC_MODRES_TITLE, std::wstring(128, L'x'), L"番組名が長すぎるか、使えない文字が含まれています。"},
        {IDC_MODRES_DESCRIPTION, L"\U0001F600", L"番組内容が長すぎるか、使えない文字が含まれています。"},
    };
    for (const Refused& r : refused)
    {
        ASSERT_TRUE(ui::SetEditText(hwnd, r.nControl, r.text));
        ASSERT_TRUE(ui::PressButton(hwnd, IDOK));
        for (int i = 0; i < 250 && ui::ControlText(hwnd, IDC_MODRES_ERROR) != r.why; ++i)
        {
            ::Sleep(20);
        }
        EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_ERROR), r.why);
        EXPECT_FALSE(call->Wait(0));
        ASSERT_TRUE(ui::SetEditText(hwnd, r.nControl, L"ok"));
    }

    ASSERT_TRUE(ui::SetEditText(hwnd, IDC_MODRES_TITLE, L"新しい番組名"));
    ASSERT_TRUE(ui::SetEditText(hwnd, IDC_MODRES_DESCRIPTION, L"新しい説明\r\n二行目"));
    ::SendMessageW(hList, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(ui::ControlText(hwnd, IDC_MODRES_INPUT), L"外部入力2 (0x0102)");
    ASSERT_TRUE(ui::PressButton(hwnd, IDOK));
    EXPECT_EQ(call->Result(), 0u);

    // The caller's record holds the edits, with the chosen input whole.
    tagTVMRESERVEINFO expected = sent;
    std::memset(expected.szTitle, 0, sizeof expected.szTitle);
    std::strcpy(expected.szTitle, "\x90\x56\x82\xB5\x82\xA2\x94\xD4\x91\x67\x96\xBC"); // 新しい番組名
    std::memset(expected.szDescription, 0, sizeof expected.szDescription);
    std::strcpy(expected.szDescription, "\x90\x56\x82\xB5\x82\xA2\x90\xE0\x96\xBE\n" // 新しい説明
                                        "\x93\xF1\x8D\x73\x96\xDA");                 // 二行目
    std::memset(&expected.ChannelInfo, 0, sizeof expected.ChannelInfo);
    expected.ChannelInfo.wChannelNo = 2;
    expected.ChannelInfo.dwChannel = 0x0102;
    std::strcpy(expected.ChannelInfo.szName, "\x8A\x4F\x95\x94\x93\xFC\x97\xCD"
                                             "2"); // 外部入力2
    expected.ChannelInfo.dwReserved3 = 9;
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
    // And so does the stored reservation.
    tagTVMRESERVEINFO stored = Stored(7);
    EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);
    EXPECT_EQ(SavedReservation(7).strTitle, L"新しい番組名");
    // A change window sends no notification.
    ::Sleep(300);
    EXPECT_TRUE(g_notifications.Wait(0).empty());
}

TEST_F(StandinWindowsTest, CancelInTheChangeWindowChangesNothing)
{
    WriteState(StoredScene());
    Open();
    const standin::State before = ReadState();
    tagTVMRESERVEINFO record = Stored(7);
    std::strcpy(record.szTitle, "wanted");
    const tagTVMRESERVEINFO sent = record;
    std::unique_ptr<Call> call = Change(7, &record);

    HWND hwnd = WaitForOwnWindow(kModifyTitle);
    ASSERT_NE(hwnd, nullptr);
    ASSERT_TRUE(ui::SetEditText(hwnd, IDC_MODRES_TITLE, L"typed, then cancelled"));
    ::SendDlgItemMessageW(hwnd, IDC_MODRES_INPUT, CB_SETCURSEL, 1, 0);
    ASSERT_TRUE(ui::PressButton(hwnd, IDCANCEL));
    EXPECT_EQ(call->Result(), 8u);
    EXPECT_EQ(std::memcmp(&record, &sent, sizeof record), 0);
    EXPECT_EQ(Fields(ReadState()), Fields(before));
}

TEST_F(StandinWindowsTest, ChangeWindowAnsweredBySwitchesOrRefusedForUnknownReservations)
{
    struct Case
    {
        DialogAnswer dialogs;
        DWORD dwReserveID;
        DWORD dwResult;
        bool bWindow;
    };
    const Case cases[] = {
        {DialogAnswer::Ok, 7, 0, true},
        {DialogAnswer::Cancel, 7, 8, true},
        {DialogAnswer::Ok, 8, 1, false}, // no reservation 8
        {DialogAnswer::Ok, 0, 1, false},
    };
    Open();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.dialogs == DialogAnswer::Ok ? "ok" : "cancel") + ", id " +
                     std::to_string(c.dwReserveID));
        WriteState(Switched(StoredScene(), {Dialogs(c.dialogs)}));
        const standin::State before = ReadState();
        tagTVMRESERVEINFO record = Stored(7);
        std::strcpy(record.szTitle, "as the caller wants it");
        record.ChannelInfo.dwChannel = 0x0777; // an input the scene does not have: kept as it is
        const tagTVMRESERVEINFO sent = record;
        std::unique_ptr<Call> call = Change(c.dwReserveID, &record);
        EXPECT_EQ(call->Result(), c.dwResult);
        EXPECT_EQ(Contains(call->Created(), kModifyTitle), c.bWindow);
        if (c.dwResult == 0)
        {
            // OK alone stores the caller's record as it came.
            EXPECT_EQ(std::memcmp(&record, &sent, sizeof record), 0);
            tagTVMRESERVEINFO stored = Stored(7);
            EXPECT_EQ(std::memcmp(&stored, &sent, sizeof stored), 0);
        }
        else
        {
            EXPECT_EQ(std::memcmp(&record, &sent, sizeof record), 0);
            EXPECT_EQ(Fields(ReadState()), Fields(before));
        }
    }
}

TEST_F(StandinWindowsTest, StopMarksTheReservationAndChangesKeepTheMark)
{
    WriteState(StoredScene());
    Open();
    tagTVMRESERVEINFO before = Stored(7);
    EXPECT_FALSE(SavedReservation(7).bStopped);
    EXPECT_EQ(Tvm<tv::TvmStopReservation>()(m_hTvm, 0, 7), 0u);
    EXPECT_EQ(Tvm<tv::TvmStopReservation>()(m_hTvm, 0, 7), 0u); // stopping twice is no fault
    EXPECT_EQ(Tvm<tv::TvmStopReservation>()(m_hTvm, 0, 9), 1u);
    EXPECT_TRUE(SavedReservation(7).bStopped);
    tagTVMRESERVEINFO after = Stored(7);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0); // the record itself is unchanged

    std::strcpy(after.szTitle, "changed while stopped");
    EXPECT_EQ(Tvm<tv::TvmModifyRunningReservation>()(m_hTvm, 1, 7, &after), 0u);
    EXPECT_STREQ(Stored(7).szTitle, "changed while stopped");
    EXPECT_TRUE(SavedReservation(7).bStopped);

    EXPECT_EQ(Tvm<tv::TvmDeleteReservation>()(m_hTvm, 7), 0u);
    EXPECT_TRUE(Reservations().empty());
}

// The user's own changes in "新規予約" are stored after OK; a registration
// without a window stores the record as it came.
TEST_F(StandinWindowsTest, RegistrationWindowStoresTheUsersEdits)
{
    standin::State scene = StoredScene();
    scene.reservations.clear();
    scene.switches.dialogs = DialogAnswer::Ok;
    scene.switches.dwEditInput = 0x0101;
    scene.switches.nEditShift = 30;
    scene.switches.nEditEnd = -15;
    scene.switches.strEditTitle = L"利用者の題";
    Open();
    for (const DWORD dwFlag : {1u, 0u})
    {
        SCOPED_TRACE(dwFlag);
        WriteState(scene);
        tagTVMRESERVEINFO record = Programme();
        EXPECT_EQ(Register(dwFlag, &record)->Result(), 0u);
        const std::vector<tagTVMRESERVEINFO> stored = Reservations();
        ASSERT_EQ(stored.size(), 1u);
        tagTVMRESERVEINFO expected = Programme();
        expected.dwReserveID = 8;
        if (dwFlag != 0)
        {
            // The scene's first input whole, the times moved across the hour.
            standin::ToRecord(scene.inputs[0].channel, expected.ChannelInfo);
            expected.stStart.wHour = 7;
            expected.stStart.wMinute = 0;
            expected.stEnd.wHour = 7;
            expected.stEnd.wMinute = 15;
            std::strcpy(expected.szTitle, "\x97\x98\x97\x70\x8E\xD2\x82\xCC\x91\xE8"); // 利用者の題
        }
        EXPECT_EQ(std::memcmp(&stored[0], &expected, sizeof expected), 0);
    }

    // A month the calendar refuses is stored as it stands.
    scene.switches = standin::Switches();
    scene.switches.dialogs = DialogAnswer::Ok;
    scene.switches.bEditMonth = 13;
    WriteState(scene);
    tagTVMRESERVEINFO record = Programme();
    EXPECT_EQ(Register(1, &record)->Result(), 0u);
    ASSERT_EQ(Reservations().size(), 1u);
    EXPECT_EQ(Reservations()[0].stStart.wMonth, 13);
    EXPECT_EQ(Reservations()[0].stEnd.wMonth, 13);
    EXPECT_EQ(Reservations()[0].stStart.wDay, 6);
}

} // namespace

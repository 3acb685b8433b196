// CmAgicTV's connection to mAgicTV5 through the stand-in: opening and closing
// both libraries, what a failure leaves loaded, the notification callback and
// the count of usable external inputs.
#include "StandinScene.h"

#include "magictv/mAgicTV.h"

namespace
{

class ConnectionTest : public StandinScene
{
protected:
    void TearDown() override
    {
        // Whatever a test did, nothing of the stand-in stays loaded for the
        // next one.
        EXPECT_FALSE(IsLoaded(L"TvpAcs.dll"));
        EXPECT_FALSE(IsLoaded(L"TvmCtl.dll"));
        StandinScene::TearDown();
    }
};

TEST_F(ConnectionTest, OpensBothLibrariesAndClosesThemInTurn)
{
    WriteState(Switched(Scene({}), {CallLog()}));
    {
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
        EXPECT_EQ(tv.LastOpenFailure(), CmAgicTV::OpenFailure::None);
        EXPECT_TRUE(IsLoaded(L"TvpAcs.dll"));
        EXPECT_TRUE(IsLoaded(L"TvmCtl.dll"));
        tv.Close();
        EXPECT_FALSE(IsLoaded(L"TvpAcs.dll"));
        EXPECT_FALSE(IsLoaded(L"TvmCtl.dll"));
        tv.Close(); // closing a closed object does nothing
    }
    EXPECT_EQ(ReadCalls(),
              (std::vector<std::string>{"_TVP_Open@8 = 0", "_TVM_Open@8 = 0", "_TVP_Close@4 = 0", "_TVM_Close@8 = 0"}));
}

TEST_F(ConnectionTest, DestructorCloses)
{
    WriteState(Switched(Scene({}), {CallLog()}));
    {
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(nullptr, 0));
    }
    EXPECT_FALSE(IsLoaded(L"TvpAcs.dll"));
    EXPECT_FALSE(IsLoaded(L"TvmCtl.dll"));
    EXPECT_EQ(ReadCalls().size(), 4u);
}

// A library that cannot be loaded: the stand-in's switch makes it refuse to
// load, which LoadLibraryW reports as it would a missing file.
TEST_F(ConnectionTest, LibraryThatDoesNotLoadLeavesNothingLoaded)
{
    struct Case
    {
        const char* name;
        bool bTvpAcs;
        bool bTvmCtl;
        CmAgicTV::OpenFailure failure; // the first library looked for that did not load
    };
    for (const Case& c : {Case{"TvpAcs.dll", true, false, CmAgicTV::OpenFailure::TvpAcsMissing},
                          Case{"TvmCtl.dll", false, true, CmAgicTV::OpenFailure::TvmCtlMissing},
                          Case{"both", true, true, CmAgicTV::OpenFailure::TvpAcsMissing}})
    {
        SCOPED_TRACE(c.name);
        standin::State state = Switched(Scene({}), {CallLog()});
        state.switches.bRefuseTvpAcs = c.bTvpAcs;
        state.switches.bRefuseTvmCtl = c.bTvmCtl;
        WriteState(state);
        CmAgicTV tv;
        EXPECT_FALSE(tv.Open(nullptr, 0));
        EXPECT_EQ(tv.LastOpenFailure(), c.failure);
        // TvpAcs.dll was freed again when TvmCtl.dll did not load.
        EXPECT_FALSE(IsLoaded(L"TvpAcs.dll"));
        EXPECT_FALSE(IsLoaded(L"TvmCtl.dll"));
        EXPECT_EQ(tv.GetNumOfExternalInput(), 0);
        tv.Close();
        // No connection was asked for, and none is closed.
        EXPECT_TRUE(ReadCalls().empty());
    }
}

// A connection that fails to open leaves the object half-open until Close,
// which closes only what was opened and frees both libraries.
TEST_F(ConnectionTest, FailedConnectionIsReleasedByClose)
{
    struct Case
    {
        const char* failing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"_TVP_Open@8", {"_TVP_Open@8 = 7"}},
        {"_TVM_Open@8", {"_TVP_Open@8 = 0", "_TVM_Open@8 = 7", "_TVP_Close@4 = 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.failing);
        WriteState(Switched(Scene({}), {CallLog(), Fail(c.failing, 7)}));
        ::DeleteFileW((m_strFolder + L"\\calls.log").c_str());
        CmAgicTV tv;
        EXPECT_FALSE(tv.Open(nullptr, 0));
        // Found, and refused: not to be told as missing.
        EXPECT_EQ(tv.LastOpenFailure(), CmAgicTV::OpenFailure::Refused);
        EXPECT_TRUE(IsLoaded(L"TvpAcs.dll"));
        EXPECT_TRUE(IsLoaded(L"TvmCtl.dll"));
        EXPECT_EQ(tv.GetNumOfExternalInput(), 0); // not open, so not asked
        tv.Close();
        EXPECT_FALSE(IsLoaded(L"TvpAcs.dll"));
        EXPECT_FALSE(IsLoaded(L"TvmCtl.dll"));
        EXPECT_EQ(ReadCalls(), c.calls);
    }
}

TEST_F(ConnectionTest, CountsUsableExternalInputs)
{
    struct Case
    {
        bool usable[3];
        int count;
    };
    const Case cases[] = {
        {{true, true, true}, 3},
        {{true, false, true}, 2},
        {{false, false, false}, 0},
    };
    for (const Case& c : cases)
    {
        standin::State state;
        for (int i = 0; i < 3; ++i)
        {
            standin::Input input;
            input.channel.wChannelNo = static_cast<WORD>(i + 1);
            input.bUsable = c.usable[i];
            state.inputs.push_back(input);
        }
        SCOPED_TRACE(Fields(state));
        WriteState(state);
        CmAgicTV tv;
        EXPECT_EQ(tv.GetNumOfExternalInput(), 0); // not open yet
        ASSERT_TRUE(tv.Open(nullptr, 0));
        EXPECT_EQ(tv.GetNumOfExternalInput(), c.count);
    }
}

TEST_F(ConnectionTest, CountsTheDefaultScenesTwoInputs)
{
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0));
    EXPECT_EQ(tv.GetNumOfExternalInput(), 2);
}

// A window of the test that collects what is posted to it.
class MessageWindow
{
public:
    MessageWindow()
        : m_hWnd(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr))
    {
    }
    ~MessageWindow() { ::DestroyWindow(m_hWnd); }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    HWND Get() const { return m_hWnd; }
    std::vector<MSG> Posted()
    {
        std::vector<MSG> posted;
        MSG msg;
        while (::PeekMessageW(&msg, m_hWnd, 0, 0, PM_REMOVE))
        {
            posted.push_back(msg);
        }
        return posted;
    }

private:
    HWND m_hWnd;
};

// Makes the stand-in's TvmCtl.dll call the callback it was given, from a
// thread of its own, and waits until it has.
void Notify(int nCode, DWORD dwData)
{
    typedef DWORD(WINAPI NotifyFn)(int, DWORD);
    FARPROC proc = ::GetProcAddress(::GetModuleHandleW(L"TvmCtl.dll"), MAKEINTRESOURCEA(100));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(reinterpret_cast<NotifyFn*>(reinterpret_cast<void (*)()>(proc))(nCode, dwData), 0u);
}

TEST_F(ConnectionTest, NotificationIsPostedOnlyInTheApplicationRange)
{
    struct Case
    {
        UINT uMsg;
        bool posted;
    };
    const Case cases[] = {{0x7FFF, false}, {0x8000, true}, {0xBFFF, true}, {0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.uMsg);
        MessageWindow window;
        ASSERT_NE(window.Get(), nullptr);
        CmAgicTV tv;
        ASSERT_TRUE(tv.Open(window.Get(), c.uMsg));
        Notify(2, 0xCAFE1234);
        std::vector<MSG> posted = window.Posted();
        if (c.posted)
        {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0].message, c.uMsg);
            EXPECT_EQ(posted[0].wParam, 2u);
            EXPECT_EQ(static_cast<DWORD>(posted[0].lParam), 0xCAFE1234u);
        }
        else
        {
            EXPECT_TRUE(posted.empty());
        }
    }
}

TEST_F(ConnectionTest, NotificationWithoutWindowPostsNothing)
{
    MessageWindow window;
    {
        // An earlier connection's window is not used by a later one.
        CmAgicTV first;
        ASSERT_TRUE(first.Open(window.Get(), 0x8000));
    }
    CmAgicTV tv;
    ASSERT_TRUE(tv.Open(nullptr, 0x8000));
    Notify(2, 5);
    EXPECT_TRUE(window.Posted().empty());
}

} // namespace

/*
 * Runs real modal dialogs without a user: a case sets m_script, calls DoModal, and the script acts
 * while the window exists, sending messages and noting what it sees. The notes go into locals
 * captured by reference or into members of ProbeDialog, and are mostly checked after DoModal
 * returns, when the window is gone. ProbeDialog records what its handlers receive, while
 * PlacingDialog moves or resizes itself in OnInitDialog for the placement cases. A script has to
 * bring about the end of its dialog, directly or through a message, or DoModal would go on
 * waiting.
 */
#include "ScriptedDialog.h"

#include "afx/Exception.h"
#include "afx/PaintDC.h"
#include "afx/WinApp.h"
#include "resource.h"
#include "support/Placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Reads through a temporary CWnd around the control's handle, so the wrapper's GetWindowText is
// exercised along with the dialog.
CString ControlText(HWND hDlg, int nID)
{
    CString text;
    CWnd(::GetDlgItem(hDlg, nID)).GetWindowText(text);
    return text;
}

// The update dialog's resource under a dialog that records what reaches its
// handlers. It binds three controls as the program's dialogs do and, like
// the update dialog, takes the controls' texts once more in OnDestroy.
class ProbeDialog : public ScriptedDialog
{
public:
    ProbeDialog() : ScriptedDialog(IDD_UPDATE_DIALOG) {}

    // These three are overwritten by each UpdateData(TRUE), including the one in OnDestroy, so
    // after DoModal they hold what the controls last showed.
    CString m_strStation;
    CString m_strNewTitle;
    CString m_strNewInfo;
    int m_nMissingControl = 0; // when set, DoDataExchange also names this id

    int m_nOpenModify = 0;
    // Command codes in order of arrival, with the low four bits already removed.
    std::vector<UINT> m_sysCommands;
    int m_nDestroys = 0;
    // A copy made after the exchange in OnDestroy, which shows that the controls could still be
    // read at that point.
    CString m_strTitleAtDestroy;
    CString m_strCopied;
    int m_nPaints = 0;
    HICON m_hDragIcon = nullptr;
    // This and m_hrException keep their starting values unless OnHandlerException runs.
    UINT m_nExceptionMessage = 0;
    HRESULT m_hrException = S_OK;

protected:
    // Serves both directions, as pDX decides. The missing id is named last, so the three real
    // controls have had their turn before the exchange fails.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_STATION, m_strStation);
        DDX_Text(pDX, IDC_NEW_TITLE, m_strNewTitle);
        DDX_Text(pDX, IDC_NEW_INFO, m_strNewInfo);
        if (m_nMissingControl)
        {
            CString ignored;
            DDX_Text(pDX, m_nMissingControl, ignored);
        }
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The low word holds the control's id and the high word the notification code. Testing
        // both keeps other notifications from the same button away from the count.
        if (LOWORD(wParam) == IDC_OPEN_MODIFY && HIWORD(wParam) == BN_CLICKED)
        {
            ++m_nOpenModify;
            // Ending through OnOK makes DoModal return IDOK for this button too. Returning TRUE
            // afterwards marks the command as handled, so the base does not see it.
            OnOK();
            return TRUE;
        }
        return ScriptedDialog::OnCommand(wParam, lParam);
    }

    void OnSysCommand(UINT nID, LPARAM lParam) override
    {
        // Windows uses the low four bits of the command for itself, so they are masked before
        // comparing: 0xF063 & 0xFFF0 gives 0xF060, which is SC_CLOSE. The command is recorded
        // before the base is called, because the base may close the dialog during that call.
        m_sysCommands.push_back(nID & 0xFFF0);
        ScriptedDialog::OnSysCommand(nID, lParam);
    }

    void OnDestroy() override
    {
        ScriptedDialog::OnDestroy();
        ++m_nDestroys;
        // A window receives WM_DESTROY before its children are destroyed, so the controls still
        // exist here and their texts can be taken.
        UpdateData(TRUE);
        m_strTitleAtDestroy = m_strNewTitle;
    }

    BOOL OnCopyData(HWND hWndFrom, COPYDATASTRUCT* pCopyDataStruct) override
    {
        // The text is read up to its terminating null and cbData is not consulted, so a sender
        // must include the terminator in the data.
        m_strCopied = static_cast<const wchar_t*>(pCopyDataStruct->lpData);
        // The base is called as any handler may; its answer does not override
        // the handler's own.
        const BOOL bBase = ScriptedDialog::OnCopyData(hWndFrom, pCopyDataStruct);
        if (m_strCopied.IsEmpty())
        {
            return bBase;
        }
        // A message sent from inside a handler is handled on its own:
        // this caption change is left to the default processing, and the
        // result below still belongs to WM_COPYDATA.
        SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"nested"));
        return TRUE;
    }

    void OnPaint() override
    {
        // Constructing the paint DC validates the window. Without it the update region would
        // remain and Windows would keep asking for a repaint.
        CPaintDC dc(this);
        ++m_nPaints;
    }

    HCURSOR OnQueryDragIcon() override { return m_hDragIcon; }

    // Rethrows the stored exception to learn its type. A CAtlException leaves its HRESULT in
    // m_hrException; another type is swallowed and leaves S_OK there.
    void OnHandlerException(UINT message, std::exception_ptr error) override
    {
        m_nExceptionMessage = message;
        try
        {
            std::rethrow_exception(error);
        }
        catch (const CAtlException& e)
        {
            m_hrException = e.m_hr;
        }
        catch (...)
        {
        }
        // Ends the modal loop with a value no other route here uses, so a case can tell that this
        // handler closed the dialog instead of waiting for ever.
        EndDialog(99);
    }
};
// The about box's resource, owned as a case asks, whose OnInitDialog may
// place it itself.
class PlacingDialog : public ScriptedDialog
{
public:
    explicit PlacingDialog(CWnd* pOwner) : ScriptedDialog(IDD_ABOUTBOX, pOwner) {}

    // A plain function pointer, so the functions given cannot capture and receive the work area as
    // an argument. Null leaves the placing to the framework.
    void (*m_place)(HWND hDlg, const RECT& work) = nullptr;
    RECT m_work = {};

protected:
    BOOL OnInitDialog() override
    {
        // The base goes first and its result is passed on unchanged. The move happens before this
        // handler returns, which is what lets the framework notice it and refrain from centring.
        const BOOL result = ScriptedDialog::OnInitDialog();
        if (m_place)
        {
            m_place(m_hWnd, m_work);
        }
        return result;
    }
};
} // namespace

// The handle is copied inside the script because the object has lost it by the time DoModal
// returns. The destroy count is checked before the second run, which would raise it again.
TEST(DialogTest, DoModalGivesWhatEndDialogGave)
{
    ProbeDialog dlg;
    HWND hSeen = nullptr;
    dlg.m_script = [&](ScriptedDialog& d)
    {
        hSeen = d.m_hWnd;
        d.EndDialog(1234);
    };
    EXPECT_EQ(dlg.DoModal(), 1234);
    EXPECT_NE(hSeen, nullptr);
    EXPECT_FALSE(::IsWindow(hSeen));
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr); // let go with the window
    EXPECT_EQ(dlg.m_nDestroys, 1);

    // The object can run its dialog again.
    dlg.m_script = [](ScriptedDialog& d) { d.EndDialog(5); };
    EXPECT_EQ(dlg.DoModal(), 5);
}

// No script is needed: without a template there is no window, and DoModal returns -1 at once.
TEST(DialogTest, DoModalFailsWithoutTheResource)
{
    ScriptedDialog dlg(4321);
    EXPECT_EQ(dlg.DoModal(), -1);
}

// Members go to the controls on opening and come back on UpdateData(TRUE). The station is not
// edited, so it also shows that an untouched text survives the round trip.
TEST(DialogTest, UpdateDataMovesTextsBothWays)
{
    ProbeDialog dlg;
    dlg.m_strStation = L"ＴＶＱ九州放送";
    dlg.m_strNewTitle = L"旧タイトル";
    dlg.m_strNewInfo = L"一行目\r\n二行目";
    CString shownStation, shownTitle, shownInfo;
    BOOL saved = FALSE;
    dlg.m_script = [&](ScriptedDialog& d)
    {
        // OnInitDialog put the members into the controls.
        shownStation = ControlText(d.m_hWnd, IDC_STATION);
        shownTitle = ControlText(d.m_hWnd, IDC_NEW_TITLE);
        shownInfo = ControlText(d.m_hWnd, IDC_NEW_INFO);
        // The user edits; the controls go back into the members.
        ::SetDlgItemTextW(d.m_hWnd, IDC_NEW_TITLE, L"新タイトル");
        ::SetDlgItemTextW(d.m_hWnd, IDC_NEW_INFO, L"");
        // The result is kept because the members alone would not prove this call worked: OnDestroy
        // exchanges the texts again before they are checked.
        saved = d.UpdateData(TRUE);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shownStation, L"ＴＶＱ九州放送");
    EXPECT_EQ(shownTitle, L"旧タイトル");
    EXPECT_EQ(shownInfo, L"一行目\r\n二行目");
    EXPECT_TRUE(saved);
    EXPECT_EQ(dlg.m_strNewTitle, L"新タイトル");
    EXPECT_EQ(dlg.m_strNewInfo, L"");
    EXPECT_EQ(dlg.m_strStation, L"ＴＶＱ九州放送");
}

TEST(DialogTest, OkStaysWhenAControlIsMissing)
{
    ProbeDialog dlg;
    dlg.m_nMissingControl = 4242;
    // Both locals start at the opposite of what is expected, so the case fails if the script never
    // runs.
    BOOL saved = TRUE;
    bool stayed = false;
    dlg.m_script = [&](ScriptedDialog& d)
    {
        saved = d.UpdateData(TRUE);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // Visibility is the sign to look at: ending a dialog hides its window at once, while the
        // window itself is destroyed later, so IsWindow could not tell the difference here.
        stayed = ::IsWindowVisible(d.m_hWnd) != FALSE;
        d.EndDialog(7);
    };
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(stayed);
}

// Every way out of the dialog: its buttons, the command handler of a derived
// dialog, and the system's close, which reaches the dialog through the
// default processing of messages the dialog does not handle itself.
TEST(DialogTest, EndsByEachRoute)
{
    struct Case
    {
        const char* name;
        // Captures nothing and gets the window as an argument, so the routes can stand in a plain
        // table.
        void (*act)(HWND hDlg);
        INT_PTR result;
        int openModify;
        // Whether the close is expected to arrive as a system command. WM_CLOSE sent directly does
        // not pass through WM_SYSCOMMAND, so that row expects false.
        bool sysClose;
    } cases[] = {
        {"OK button", [](HWND h) { ::SendDlgItemMessageW(h, IDOK, BM_CLICK, 0, 0); }, IDOK, 0, false},
        {"Cancel button", [](HWND h) { ::SendDlgItemMessageW(h, IDCANCEL, BM_CLICK, 0, 0); }, IDCANCEL, 0, false},
        {"handled command", [](HWND h) { ::SendDlgItemMessageW(h, IDC_OPEN_MODIFY, BM_CLICK, 0, 0); }, IDOK, 1, false},
        {"Enter", [](HWND h) { ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }, IDOK, 0, false},
        {"WM_CLOSE, not handled", [](HWND h) { ::SendMessageW(h, WM_CLOSE, 0, 0); }, IDCANCEL, 0, false},
        {"close box, handler calls base", [](HWND h) { ::SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL, 0,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeDialog dlg;
        dlg.m_strNewTitle = L"旧タイトル";
        dlg.m_script = [&](ScriptedDialog& d)
        {
            ::SetDlgItemTextW(d.m_hWnd, IDC_NEW_TITLE, L"新タイトル");
            // The script does not call EndDialog itself, so the value DoModal returns comes from
            // the route alone. The title is changed first to give the exchange something new to
            // carry.
            c.act(d.m_hWnd);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_nOpenModify, c.openModify);
        // The emptiness test comes first because most routes record no system command, and
        // indexing an empty vector would be undefined.
        EXPECT_EQ(!dlg.m_sysCommands.empty() && dlg.m_sysCommands[0] == SC_CLOSE, c.sysClose);
        // OK took the texts; every route lets OnDestroy take them too.
        EXPECT_EQ(dlg.m_strNewTitle, L"新タイトル");
        EXPECT_EQ(dlg.m_strTitleAtDestroy, L"新タイトル");
        EXPECT_EQ(dlg.m_nDestroys, 1);
    }
}

// Both results start at -1, which neither answer can be, so a message that was not sent is not
// mistaken for a refusal.
TEST(DialogTest, CopyDataReachesTheHandlerWithItsResult)
{
    ProbeDialog dlg;
    LRESULT withPath = -1, empty = -1;
    CString copied, caption;
    dlg.m_script = [&](ScriptedDialog& d)
    {
        wchar_t path[] = L"\"C:\\tv\\番組.tvpi\"";
        // The size is in bytes and counts the terminating null, since sizeof covers the whole
        // array.
        COPYDATASTRUCT cds{0, static_cast<DWORD>(sizeof(path)), path};
        // wParam is the sender's application object, not a window.
        withPath = d.SendMessage(WM_COPYDATA, 0x12345678, reinterpret_cast<LPARAM>(&cds));
        copied = static_cast<ProbeDialog&>(d).m_strCopied;
        // The caption proves that the message nested in the handler took effect, while withPath
        // proves that its result did not replace the outer one.
        d.GetWindowText(caption);

        wchar_t none[] = L"";
        COPYDATASTRUCT cdsEmpty{0, static_cast<DWORD>(sizeof(none)), none};
        empty = d.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cdsEmpty));
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(withPath, TRUE);
    EXPECT_EQ(copied, L"\"C:\\tv\\番組.tvpi\"");
    EXPECT_EQ(caption, L"nested");
    EXPECT_EQ(empty, 0); // the base's answer: not taken
}

TEST(DialogTest, PaintAndDragIconHandlersAnswer)
{
    ProbeDialog dlg;
    // A system icon loaded with a null module is shared, so the test must not destroy it.
    dlg.m_hDragIcon = ::LoadIconW(nullptr, IDI_INFORMATION);
    LRESULT dragIcon = 0;
    int paintsBefore = -1;
    RECT stillInvalid{};
    BOOL hadUpdate = TRUE;
    dlg.m_script = [&](ScriptedDialog& d)
    {
        dragIcon = d.SendMessage(WM_QUERYDRAGICON);
        // The dialog may have painted already while opening, so the case asks for a higher count
        // than this one and not for an exact number.
        paintsBefore = static_cast<ProbeDialog&>(d).m_nPaints;
        ::InvalidateRect(d.m_hWnd, nullptr, TRUE);
        ::UpdateWindow(d.m_hWnd);
        // UpdateWindow sends WM_PAINT directly, so OnPaint has finished by now. A nonzero result
        // would mean that part of the window still waits to be painted.
        hadUpdate = ::GetUpdateRect(d.m_hWnd, &stillInvalid, FALSE);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(reinterpret_cast<HICON>(dragIcon), dlg.m_hDragIcon);
    EXPECT_GT(dlg.m_nPaints, paintsBefore);
    EXPECT_FALSE(hadUpdate); // the paint DC validated the window
}

TEST(DialogTest, ExceptionFromAHandlerStopsAtTheDialog)
{
    ProbeDialog dlg;
    // The throw travels from the script to the handling of kRunScript and on to
    // OnHandlerException, whose EndDialog(99) lets DoModal return normally.
    dlg.m_script = [](ScriptedDialog&) { AtlThrow(E_INVALIDARG); };
    EXPECT_EQ(dlg.DoModal(), 99);
    EXPECT_EQ(dlg.m_nExceptionMessage, ScriptedDialog::kRunScript);
    EXPECT_EQ(dlg.m_hrException, E_INVALIDARG);
}

// Opens the about box from within the main dialog's own script, so two modal loops are nested and
// the outer window exists while the inner dialog looks for its owner.
TEST(DialogTest, WithoutParentTheMainWindowOwnsTheDialog)
{
    CWinAppEx app;
    ProbeDialog main;
    main.m_script = [&](ScriptedDialog& m)
    {
        ScriptedDialog about(IDD_ABOUTBOX);
        HWND hOwner = nullptr;
        BOOL mainEnabled = TRUE;
        about.m_script = [&](ScriptedDialog& a)
        {
            hOwner = ::GetWindow(a.m_hWnd, GW_OWNER);
            // Read while the about box is open, because a modal dialog enables its owner again
            // when it closes.
            mainEnabled = ::IsWindowEnabled(m.m_hWnd);
            a.EndDialog(IDOK);
        };
        EXPECT_EQ(about.DoModal(), IDOK);
        EXPECT_EQ(hOwner, m.m_hWnd);
        EXPECT_FALSE(mainEnabled); // modal to the main window
        m.EndDialog(IDCANCEL);
    };
    // Must be set before DoModal. At this moment main has no window yet, so it cannot become its
    // own owner; when the about box opens, it has one.
    app.m_pMainWnd = &main;
    EXPECT_EQ(main.DoModal(), IDCANCEL); // itself unowned
}

// Where a dialog opens: centred by the framework once OnInitDialog has run,
// unless OnInitDialog moved it, and never out of the work area.
TEST(DialogTest, OpensCentredUnlessItPlacedItself)
{
    enum class Owner
    {
        None,
        Shown,
        Hidden,
        Minimised,
        ShownAtTheCorner, // across the work area's bottom-right corner
    };
    enum class Where
    {
        CentredOnWorkArea,
        CentredOnOwner,
        InTheBottomRightCorner,
        WhereItMovedItself,
        InTheTopLeftCorner,
    };
    // Compile-time constants, so the lambda in the table below can use them without a capture and
    // still convert to a function pointer.
    constexpr int kMovedX = 37;
    constexpr int kMovedY = 41;
    struct Case
    {
        const char* name;
        Owner owner;
        void (*place)(HWND hDlg, const RECT& work);
        Where where;
    } cases[] = {
        {"no owner", Owner::None, nullptr, Where::CentredOnWorkArea},
        {"shown owner", Owner::Shown, nullptr, Where::CentredOnOwner},
        {"hidden owner", Owner::Hidden, nullptr, Where::CentredOnWorkArea},
        {"minimised owner", Owner::Minimised, nullptr, Where::CentredOnWorkArea},
        {"owner at the corner", Owner::ShownAtTheCorner, nullptr, Where::InTheBottomRightCorner},
        {"moved by OnInitDialog", Owner::Shown,
         [](HWND h, const RECT& work)
         { ::SetWindowPos(h, nullptr, work.left + kMovedX, work.top + kMovedY, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
         Where::WhereItMovedItself},
        {"made larger than the work area by OnInitDialog", Owner::Shown,
         [](HWND h, const RECT& work)
         {
             ::SetWindowPos(h, nullptr, 0, 0, work.right - work.left + 100, work.bottom - work.top + 100,
                            SWP_NOMOVE | SWP_NOZORDER);
         },
         Where::InTheTopLeftCorner},
    };
    // Taken once, so owners, placing functions and checks measure against the same rectangle even
    // if the cursor moves during the test.
    const RECT work = WorkAreaAtCursor();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HWND hOwner = nullptr;
        if (c.owner != Owner::None)
        {
            const bool atCorner = c.owner == Owner::ShownAtTheCorner;
            // For a work area of 1920 by 1040 at the origin, the corner owner starts at 1820, 960
            // and its 400 by 300 window reaches 2220, 1260. Its centre, 2020, 1110, is outside, so
            // a dialog centred there has to be pushed back.
            const int x = atCorner ? work.right - 100 : work.left + 100;
            const int y = atCorner ? work.bottom - 80 : work.top + 80;
            const DWORD shown = c.owner == Owner::Hidden ? 0 : WS_VISIBLE;
            // A predefined window class spares the test from registering one. The overlapped style
            // gives the owner a frame, and it can be minimised.
            hOwner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | shown, x, y, 400, 300, nullptr,
                                       nullptr, nullptr, nullptr);
            ASSERT_NE(hOwner, nullptr);
            if (c.owner == Owner::Minimised)
            {
                ::ShowWindow(hOwner, SW_MINIMIZE);
            }
        }
        CWnd owner(hOwner);
        PlacingDialog dlg(hOwner ? &owner : nullptr);
        dlg.m_place = c.place;
        dlg.m_work = work;
        RECT ownerRect = {};
        HWND hSeenOwner = nullptr;
        RECT rect = {};
        // Starts as a failure so that a script which did not run cannot pass for a centred dialog.
        testing::AssertionResult centred = testing::AssertionFailure() << "the script did not run";
        dlg.m_script = [&](ScriptedDialog& d)
        {
            hSeenOwner = ::GetWindow(d.m_hWnd, GW_OWNER);
            ::GetWindowRect(d.m_hWnd, &rect);
            if (hOwner)
            {
                ::GetWindowRect(hOwner, &ownerRect);
            }
            // Must be measured in the script, while the window exists. For the corner and moved
            // cases the value is computed too, but the switch below does not look at it.
            centred = IsCentredOn(d.m_hWnd, c.where == Where::CentredOnOwner ? ownerRect : work);
            d.EndDialog(IDOK);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(hSeenOwner, hOwner);
        switch (c.where)
        {
        case Where::CentredOnWorkArea:
        case Where::CentredOnOwner:
            EXPECT_TRUE(centred);
            break;
        // Only the far edges are compared, because the dialog's size in pixels depends on its font
        // and the display.
        case Where::InTheBottomRightCorner:
            EXPECT_EQ(rect.right, work.right);
            EXPECT_EQ(rect.bottom, work.bottom);
            break;
        case Where::WhereItMovedItself:
            EXPECT_EQ(rect.left, work.left + kMovedX);
            EXPECT_EQ(rect.top, work.top + kMovedY);
            break;
        // The dialog is 100 pixels too large each way, so it cannot fit. The left and top edges
        // win, which keeps the caption within reach, and the rest runs past the right and bottom.
        case Where::InTheTopLeftCorner:
            EXPECT_EQ(rect.left, work.left);
            EXPECT_EQ(rect.top, work.top);
            break;
        }
        // The test created this window itself, so it also destroys it, before the next case makes
        // its own.
        if (hOwner)
        {
            ::DestroyWindow(hOwner);
        }
    }
}

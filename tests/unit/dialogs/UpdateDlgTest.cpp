// The update dialog on the program's own resource: what it shows of a one-off
// and of a weekly reservation, and that every text it shows fits its control.
#include "app/UpdateDlg.h"
#include "magictv/Records.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

const wchar_t kCaption[] = L"更新予約情報";

struct Seen
{
    bool shown = false;
    std::map<int, std::wstring> texts; // of the controls with an id
    std::vector<std::wstring> statics; // of the controls without one
    std::vector<std::wstring> cut;     // texts that do not fit their control, with the room they need
};

Seen* s_pSeen = nullptr;

std::wstring TextOf(HWND hWnd)
{
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hWnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(hWnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

// Whether the control shows its whole text: a static wraps it within its
// width and must be tall enough for every line; a button or a group box
// draws its text on one line, inside its frame.
void CheckFits(HWND hCtl, const std::wstring& text, Seen& seen)
{
    wchar_t cls[32] = {};
    ::GetClassNameW(hCtl, cls, 32);
    const LONG style = ::GetWindowLongW(hCtl, GWL_STYLE);
    const bool bStatic = ::lstrcmpiW(cls, L"Static") == 0;
    if (text.empty() || (bStatic && (style & SS_TYPEMASK) == SS_ICON) || ::lstrcmpiW(cls, L"Edit") == 0)
    {
        return;
    }
    RECT client;
    ::GetClientRect(hCtl, &client);
    const HDC hdc = ::GetDC(hCtl);
    const HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hCtl, WM_GETFONT, 0, 0)));
    RECT need = {0, 0, client.right, 0};
    UINT format = DT_CALCRECT | ((style & SS_NOPREFIX) && bStatic ? DT_NOPREFIX : 0);
    format |= bStatic ? DT_WORDBREAK : DT_SINGLELINE;
    ::DrawTextW(hdc, text.c_str(), -1, &need, format);
    ::SelectObject(hdc, old);
    ::ReleaseDC(hCtl, hdc);
    // A button's face and a group box's frame take some of the width.
    const LONG margin = bStatic ? 0 : 8;
    if (need.right + margin > client.right || need.bottom > client.bottom)
    {
        seen.cut.push_back(text + L" needs " + std::to_wstring(need.right + margin) + L"x" +
                           std::to_wstring(need.bottom) + L", has " + std::to_wstring(client.right) + L"x" +
                           std::to_wstring(client.bottom));
    }
}

BOOL CALLBACK LookAtChild(HWND hCtl, LPARAM lParam)
{
    Seen& seen = *reinterpret_cast<Seen*>(lParam);
    const std::wstring text = TextOf(hCtl);
    const int id = static_cast<short>(::GetDlgCtrlID(hCtl));
    if (id == IDC_STATIC)
    {
        seen.statics.push_back(text);
    }
    else
    {
        seen.texts[id] = text;
    }
    CheckFits(hCtl, text, seen);
    return TRUE;
}

BOOL CALLBACK FindUpdateDialog(HWND hWnd, LPARAM lParam)
{
    if (TextOf(hWnd) == kCaption && ::IsWindowVisible(hWnd))
    {
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the dialog's modal loop: reads the dialog once it is shown,
// then cancels it.
VOID CALLBACK LookAndCancel(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    HWND hDlg = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindUpdateDialog, reinterpret_cast<LPARAM>(&hDlg));
    if (hDlg == nullptr)
    {
        return;
    }
    ::KillTimer(nullptr, idEvent);
    s_pSeen->shown = true;
    ::EnumChildWindows(hDlg, &LookAtChild, reinterpret_cast<LPARAM>(s_pSeen));
    ::PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Shows the reservation beside a programme from a file, and cancels.
Seen Show(PROGRAMINFO& current)
{
    PROGRAMINFO fromFile;
    fromFile.m_strTitle = L"ファイルの番組名";
    fromFile.m_strDescription = L"ファイルの番組情報";
    CUpdateDlg dlg;
    dlg.m_pCurrent = &current;
    dlg.m_pNew = &fromFile;
    Seen seen;
    s_pSeen = &seen;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &LookAndCancel);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ::KillTimer(nullptr, timer);
    s_pSeen = nullptr;
    EXPECT_TRUE(seen.shown) << "the dialog was never shown";
    return seen;
}

// The weekly repeat word: weekdays in the low byte, then the last date.
DWORD Weekly(DWORD dwWeekdays, int nYear, int nMonth, int nDay)
{
    return dwWeekdays | static_cast<DWORD>(nYear - 1970) << 8 | static_cast<DWORD>(nMonth) << 16 |
           static_cast<DWORD>(nDay) << 24;
}

} // namespace

TEST(UpdateDlgTest, ShowsTheReservationAndWhatEachButtonChanges)
{
    struct Case
    {
        const char* name;
        DWORD dwContinue;
        const wchar_t* week;
    };
    const Case cases[] = {
        {"one-off", 0, L""},
        {"weekly", Weekly(0x12, 2011, 12, 29), L"毎週[月][木]（終了日：2011/12/29 (木)）"},
        {"every day", Weekly(0x7F, 2012, 3, 31), L"毎週[日][月][火][水][木][金][土]（終了日：2012/03/31 (土)）"},
        {"a last date the calendar refuses", 0x41 | 13u << 16, L"毎週[日][土]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PROGRAMINFO current;
        current.m_strStation = L"ＴＶＱ九州放送";
        current.m_strChannelName = L"外部入力1";
        current.m_strTitle = L"予約の番組名";
        current.m_tStart = CTime(2011, 9, 2, 10, 0, 0);
        current.m_tEnd = CTime(2011, 9, 2, 10, 30, 0);
        current.m_dwContinue = c.dwContinue;
        const Seen seen = Show(current);

        EXPECT_EQ(seen.texts.at(IDC_PERIOD), L"2011/09/02 (金) 10:00～10:30");
        EXPECT_EQ(seen.texts.at(IDC_WEEK), c.week);
        EXPECT_EQ(seen.texts.at(IDC_CUR_TITLE), L"予約の番組名");
        EXPECT_EQ(seen.texts.at(IDC_NEW_TITLE), L"ファイルの番組名");
        // The user is told that the programme is reserved already, what OK
        // changes and what the other button does.
        const auto says = [&seen](const wchar_t* words)
        {
            for (const std::wstring& text : seen.statics)
            {
                if (text.find(words) != std::wstring::npos)
                {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(says(L"すでに予約されています"));
        EXPECT_TRUE(says(L"［OK］を押すと、この予約の番組名と"));
        EXPECT_TRUE(says(L"mAgicTV5の予約変更"));
        EXPECT_EQ(seen.cut, std::vector<std::wstring>());
    }
}

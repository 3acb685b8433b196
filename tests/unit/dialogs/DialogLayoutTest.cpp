// Every text of every dialog of the program's resources, measured at the
// screen resolutions Windows users pick (100 %, 150 % and 200 %) with the
// dialog's own font, against the control that shows it. Wine takes the
// resolution from HKCU\Control Panel\Desktop's LogPixels when a process
// starts, so each resolution is measured by this program started again.
#include "support/ScopedVariable.h"
#include "support/TempDir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

// What the child is told: the resolution it must find, and the file where it
// writes how many texts it measured (a child that measured nothing, or did not
// run the check at all, must not pass for one that found nothing cut).
const wchar_t kChildDpi[] = L"YORVANE_TEST_LAYOUT_DPI";
const wchar_t kChildReport[] = L"YORVANE_TEST_LAYOUT_REPORT";

// LogPixels set for a scope; what was there before is put back.
class ScopedLogPixels
{
public:
    explicit ScopedLogPixels(DWORD dwDpi)
    {
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_hKey, nullptr) != ERROR_SUCCESS)
        {
            m_hKey = nullptr;
            return;
        }
        DWORD cb = sizeof m_dwBefore;
        m_bHadValue = ::RegQueryValueExW(m_hKey, kValue, nullptr, &m_dwType, reinterpret_cast<BYTE*>(&m_dwBefore),
                                         &cb) == ERROR_SUCCESS &&
                      cb == sizeof m_dwBefore;
        ::RegSetValueExW(m_hKey, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwDpi), sizeof dwDpi);
    }
    ~ScopedLogPixels()
    {
        if (!m_hKey)
        {
            return;
        }
        if (m_bHadValue)
        {
            ::RegSetValueExW(m_hKey, kValue, 0, m_dwType, reinterpret_cast<const BYTE*>(&m_dwBefore),
                             sizeof m_dwBefore);
        }
        else
        {
            ::RegDeleteValueW(m_hKey, kValue);
        }
        ::RegCloseKey(m_hKey);
    }
    ScopedLogPixels(const ScopedLogPixels&) = delete;
    ScopedLogPixels& operator=(const ScopedLogPixels&) = delete;

    bool Set() const { return m_hKey != nullptr; }

private:
    static constexpr const wchar_t* kValue = L"LogPixels";
    HKEY m_hKey = nullptr;
    bool m_bHadValue = false;
    DWORD m_dwType = REG_DWORD;
    DWORD m_dwBefore = 0;
};

// Runs this program's layout check in a process of its own; its exit code.
DWORD RunChildAt(DWORD dwDpi, const std::wstring& report)
{
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, &self[0], static_cast<DWORD>(self.size())));
    std::wstring commandLine = L"\"" + self + L"\" --gtest_filter=DialogLayoutChild.*";
    const ScopedVariable dpi(kChildDpi, std::to_wstring(dwDpi).c_str());
    const ScopedVariable reportFile(kChildReport, report.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(self.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
    {
        return 0xFFFFFFFF;
    }
    DWORD dwExit = 0xFFFFFFFF;
    if (::WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
    {
        ::GetExitCodeProcess(process.hProcess, &dwExit);
    }
    else
    {
        ::TerminateProcess(process.hProcess, dwExit);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return dwExit;
}

// ---- The measuring, in the child ---------------------------------------------

std::wstring TextOf(HWND hWnd)
{
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(hWnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(hWnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND hWnd)
{
    wchar_t cls[64] = {};
    ::GetClassNameW(hWnd, cls, 64);
    return cls;
}

// What a control's text needs and what the control gives it, in pixels.
struct Fit
{
    bool measured = false;
    SIZE need = {};
    SIZE room = {};
};

// Where the text lies in the control and how the control lays it out, after
// the drawing of the controls as Windows and Wine do it: a static text fills
// its client area and wraps unless told not to; a push button's caption sits
// inside its 3-D frame and focus rectangle on one line; a group box's caption
// begins and ends half a line from the frame's corners; a check box's or
// radio button's text follows its box.
Fit Measure(HWND hControl)
{
    Fit fit;
    const std::wstring text = TextOf(hControl);
    if (text.empty())
    {
        return fit;
    }
    const std::wstring cls = ClassOf(hControl);
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hControl, GWL_STYLE));
    RECT client = {};
    ::GetClientRect(hControl, &client);
    LONG roomCx = client.right;
    LONG roomCy = client.bottom;
    UINT format = DT_CALCRECT | DT_EXPANDTABS;

    HDC hdc = ::GetDC(hControl);
    const HGDIOBJ hOldFont = ::SelectObject(hdc, reinterpret_cast<HFONT>(::SendMessageW(hControl, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(hdc, &metrics);

    if (::lstrcmpiW(cls.c_str(), L"Static") == 0)
    {
        const DWORD type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE)
        {
            ::SelectObject(hdc, hOldFont);
            ::ReleaseDC(hControl, hdc);
            return fit; // an icon, a bitmap, a frame: no text is shown
        }
        format |= (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) ? 0 : DT_WORDBREAK;
        format |= (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        format |= (style & SS_EDITCONTROL) ? DT_EDITCONTROL : 0;
        fit.measured = true;
    }
    else if (::lstrcmpiW(cls.c_str(), L"Button") == 0)
    {
        const DWORD type = style & BS_TYPEMASK;
        const bool multiline = (style & BS_MULTILINE) != 0;
        format |= multiline ? DT_WORDBREAK : DT_SINGLELINE;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        {
            // The frame, and beside the caption the focus rectangle one pixel
            // inside it; the caption is centred between top and bottom.
            roomCx -= 2 * (::GetSystemMetrics(SM_CXEDGE) + 1);
            roomCy -= 2 * ::GetSystemMetrics(SM_CYEDGE);
        }
        else if (type == BS_GROUPBOX)
        {
            roomCx -= metrics.tmHeight;
            roomCy = metrics.tmHeight;
        }
        else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
                 type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
        {
            roomCx -= ::GetSystemMetrics(SM_CXMENUCHECK) + metrics.tmAveCharWidth / 2 + 1;
        }
        else
        {
            ::SelectObject(hdc, hOldFont);
            ::ReleaseDC(hControl, hdc);
            return fit; // drawn by its owner
        }
        fit.measured = true;
    }

    if (fit.measured)
    {
        RECT need = {0, 0, roomCx, 0};
        ::DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &need, format);
        fit.need = {need.right - need.left, need.bottom - need.top};
        fit.room = {roomCx, roomCy};
    }
    ::SelectObject(hdc, hOldFont);
    ::ReleaseDC(hControl, hdc);
    return fit;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

BOOL CALLBACK AddDialog(HMODULE, LPCWSTR, LPWSTR pszName, LONG_PTR lParam)
{
    if (IS_INTRESOURCE(pszName))
    {
        reinterpret_cast<std::vector<UINT>*>(lParam)->push_back(
            static_cast<UINT>(reinterpret_cast<ULONG_PTR>(pszName)));
    }
    return TRUE;
}

BOOL CALLBACK AddChild(HWND hWnd, LPARAM lParam)
{
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

std::string Utf8(const std::wstring& text)
{
    const int cb =
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(cb), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], cb, nullptr, nullptr);
    return out;
}

} // namespace

TEST(DialogLayoutTest, NoTextIsCutAt100150And200Percent)
{
    const TempDir dir;
    for (const DWORD dwDpi : {96u, 144u, 192u})
    {
        SCOPED_TRACE(testing::Message() << dwDpi << " DPI");
        const std::filesystem::path report = dir / ("measured-" + std::to_string(dwDpi) + ".txt");
        {
            const ScopedLogPixels logPixels(dwDpi);
            ASSERT_TRUE(logPixels.Set());
            EXPECT_EQ(RunChildAt(dwDpi, report.wstring()), 0u) << "texts cut";
        }
        size_t nMeasured = 0;
        std::ifstream(report) >> nMeasured;
        EXPECT_GT(nMeasured, 0u) << "no text measured";
    }
}

TEST(DialogLayoutChild, TextsFitTheirControls)
{
    wchar_t szDpi[16] = {};
    if (::GetEnvironmentVariableW(kChildDpi, szDpi, 16) == 0)
    {
        GTEST_SKIP() << "started by DialogLayoutTest only";
    }
    const UINT dpi = static_cast<UINT>(std::wcstoul(szDpi, nullptr, 10));
    const HDC hScreen = ::GetDC(nullptr);
    const UINT screenDpi = static_cast<UINT>(::GetDeviceCaps(hScreen, LOGPIXELSY));
    ::ReleaseDC(nullptr, hScreen);
    ASSERT_EQ(screenDpi, dpi) << "the resolution did not take";

    const HMODULE hModule = ::GetModuleHandleW(nullptr);
    size_t nMeasured = 0;
    std::vector<UINT> dialogs;
    ::EnumResourceNamesW(hModule, MAKEINTRESOURCEW(5), &AddDialog, reinterpret_cast<LONG_PTR>(&dialogs)); // RT_DIALOG
    ASSERT_FALSE(dialogs.empty());
    for (const UINT id : dialogs)
    {
        SCOPED_TRACE(testing::Message() << "dialog " << id << " at " << dpi << " DPI");
        const HWND hDlg = ::CreateDialogParamW(hModule, MAKEINTRESOURCEW(id), nullptr, &QuietDialogProc, 0);
        ASSERT_NE(hDlg, nullptr);
        RECT dialogClient = {};
        ::GetClientRect(hDlg, &dialogClient);
        std::vector<HWND> children;
        ::EnumChildWindows(hDlg, &AddChild, reinterpret_cast<LPARAM>(&children));
        const size_t nBefore = nMeasured;
        for (const HWND hControl : children)
        {
            const std::string label = Utf8(ClassOf(hControl) + L" " + std::to_wstring(::GetDlgCtrlID(hControl)) +
                                           L" \"" + TextOf(hControl) + L"\"");
            RECT rc = {};
            ::GetWindowRect(hControl, &rc);
            ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
            EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= dialogClient.right &&
                        rc.bottom <= dialogClient.bottom)
                << label << " lies outside its dialog";

            const Fit fit = Measure(hControl);
            if (!fit.measured)
            {
                continue;
            }
            ++nMeasured;
            EXPECT_TRUE(fit.need.cx <= fit.room.cx && fit.need.cy <= fit.room.cy)
                << label << " needs " << fit.need.cx << " x " << fit.need.cy << " pixels, has " << fit.room.cx << " x "
                << fit.room.cy;
        }
        // The stand-in for the main dialog in a start with files has no
        // control, so no text; every other dialog has some.
        if (!children.empty())
        {
            EXPECT_GT(nMeasured, nBefore) << "no text in the dialog";
        }
        ::DestroyWindow(hDlg);
    }
    wchar_t szReport[1024] = {};
    if (::GetEnvironmentVariableW(kChildReport, szReport, 1024) > 0)
    {
        std::ofstream(std::filesystem::path(szReport)) << nMeasured;
    }
}

#include "app/YorvaneDlg.h"

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/HandOff.h"
#include "app/HandOffQueue.h"
#include "app/IepgHandlers.h"
#include "app/Messages.h"
#include "app/RegistrationText.h"
#include "magictv/mAgicTV.h"
#include "resource.h"

#include "afx/LibrarySearch.h"
#include "afx/PaintDC.h"
#include "afx/ScopeExit.h"
#include "afx/WinApp.h"

#include <shellapi.h>

#include <exception>

namespace
{

// Posted to the dialog when a later start's files wait for their import.
constexpr UINT kImportWaitingFiles = WM_APP + 1;

// A library that no folder searched holds, told apart from mAgicTV5 refusing
// the connection: the user's next step differs.
CString OpenFailureMessage(CmAgicTV::OpenFailure failure)
{
    switch (failure)
    {
    case CmAgicTV::OpenFailure::TvpAcsMissing:
        return messages::NotInstalled(L"TvpAcs.dll", afx::LibrarySearchFolders());
    case CmAgicTV::OpenFailure::TvmCtlMissing:
        return messages::NotInstalled(L"TvmCtl.dll", afx::LibrarySearchFolders());
    default:
        return messages::ConnectionRefused();
    }
}

// The system's build number as the system itself tells it (the version
// functions of kernel32 answer what the manifest declares); 0 when unknown.
DWORD WindowsBuild()
{
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto pfn = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    return pfn && pfn(&info) == 0 ? info.dwBuildNumber : 0;
}

} // namespace

CYorvaneDlg::CYorvaneDlg(std::vector<CString> startFiles, CWnd* pParent)
    : CDialog(startFiles.empty() ? IDD_YORVANE_DIALOG : IDD_YORVANE_OWNER, pParent),
      m_startFiles(std::move(startFiles)), m_hIcon(nullptr), m_pmAgicTV(nullptr), m_bTaking(false), m_bImporting(false)
{
}

CYorvaneDlg::~CYorvaneDlg()
{
    delete m_pmAgicTV;
}

void CYorvaneDlg::ShowMessage(LPCWSTR lpszText)
{
    const CString strText =
        m_strImportFile.IsEmpty() ? CString(lpszText) : messages::ForFile(lpszText, m_strImportFile);
    MessageBox(strText, handoff::kCaption, MB_ICONINFORMATION);
}

BOOL CYorvaneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The dialog owns every message and window of the start, also while it is
    // not shown (a start with a file never shows it), and the system places a
    // message box on its owner's monitor: from the first, the dialog stands
    // in the middle of the monitor where the user is.
    CenterWindow();
    if (m_startFiles.empty())
    {
        DressForShowing();
    }

    // No window and no message: mAgicTV5's notifications are only stored, and
    // the operations that wait for them read them there.
    m_pmAgicTV = new CmAgicTV;
    if (!m_pmAgicTV->Open(nullptr, 0))
    {
        ShowMessage(OpenFailureMessage(m_pmAgicTV->LastOpenFailure()));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (m_pmAgicTV->GetNumOfExternalInput() == 0)
    {
        ShowMessage(messages::NoUsableInput());
        EndDialog(IDCANCEL);
        return TRUE;
    }

    // From here a later start's files are taken.
    m_bTaking = true;
    handoff::MarkTaking(m_hWnd, true);
    // Files that earlier starts left while a copy was busy come first.
    if (m_startFiles.empty())
    {
        ShowRegistrationState();
        if (TakeQueuedFiles())
        {
            PostMessage(kImportWaitingFiles, 0, 0);
        }
        return TRUE;
    }

    // Started with files: the dialog is never offered; it closes once they
    // (and any handed over meanwhile) have been dealt with, however that went.
    const auto end = afx::OnScopeExit(
        [this]
        {
            StopTakingFiles();
            EndDialog(IDCANCEL);
        });
    TakeQueuedFiles();
    m_pendingFiles.insert(m_pendingFiles.end(), m_startFiles.begin(), m_startFiles.end());
    ImportFiles();
    return TRUE;
}

void CYorvaneDlg::DressForShowing()
{
    if (CMenu* pSysMenu = GetSystemMenu(FALSE))
    {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty())
        {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
}

void CYorvaneDlg::ImportFiles()
{
    // However an import ends, the files handed over meanwhile are imported
    // and later hand-offs are taken again.
    m_bImporting = true;
    const auto done = afx::OnScopeExit([this] { m_bImporting = false; });
    std::exception_ptr error;
    // Before the last import ends, the queue is looked at once more: a later
    // start may have left files there while this thread was busy.
    while (!m_pendingFiles.empty() || TakeQueuedFiles())
    {
        const CString strPath = m_pendingFiles.front();
        m_pendingFiles.pop_front();
        try
        {
            ImportTvpiFile(strPath);
        }
        catch (...)
        {
            // The import tells the user about what it expects; anything else
            // goes on to the framework once the queue is empty.
            if (!error)
            {
                error = std::current_exception();
            }
        }
    }
    if (error)
    {
        std::rethrow_exception(error);
    }
}

bool CYorvaneDlg::TakeQueuedFiles()
{
    if (!m_bTaking)
    {
        return false;
    }
    const std::vector<CString> files = handoff::TakeQueuedFiles(handoff::QueueFolder());
    m_pendingFiles.insert(m_pendingFiles.end(), files.begin(), files.end());
    return !files.empty();
}

void CYorvaneDlg::StopTakingFiles()
{
    m_bTaking = false;
    if (m_hWnd)
    {
        handoff::MarkTaking(m_hWnd, false);
    }
    // Taken, but its posted message would come after the dialog's end.
    if (!m_bImporting && !m_pendingFiles.empty())
    {
        ImportFiles();
    }
}

LRESULT CYorvaneDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kImportWaitingFiles)
    {
        // An import running already takes the files in turn.
        if (!m_bImporting && !m_pendingFiles.empty())
        {
            ::SetForegroundWindow(m_hWnd);
            ImportFiles();
        }
        return 0;
    }
    if (message == handoff::QueuedMessage() && message != 0)
    {
        // A later start left files in the queue: they wait in turn here.
        if (TakeQueuedFiles() && !m_bImporting)
        {
            PostMessage(kImportWaitingFiles, 0, 0);
        }
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CYorvaneDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED)
    {
        OnBnClickedOk();
        return TRUE;
    }
    if (LOWORD(wParam) == IDC_UNREGISTER && HIWORD(wParam) == BN_CLICKED)
    {
        OnBnClickedUnregister();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CYorvaneDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // IDM_ABOUTBOX with any of its four lowest bits set.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX)
    {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    CDialog::OnSysCommand(nID, lParam);
}

void CYorvaneDlg::OnPaint()
{
    if (!IsIconic())
    {
        CDialog::OnPaint();
        return;
    }

    // Minimised: draw the icon in the middle of the client area.
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CYorvaneDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CYorvaneDlg::OnDestroy()
{
    StopTakingFiles();
    CDialog::OnDestroy();
    // Deleting closes the connection. The member is cleared first.
    CmAgicTV* pmAgicTV = m_pmAgicTV;
    m_pmAgicTV = nullptr;
    delete pmAgicTV;
}

void CYorvaneDlg::OnCancel()
{
    StopTakingFiles();
    CDialog::OnCancel();
}

BOOL CYorvaneDlg::OnCopyData(HWND, COPYDATASTRUCT* pCopyDataStruct)
{
    // Without a usable connection, or once the dialog ends, nothing is taken:
    // the later start goes on trying, and runs as the first copy (telling the
    // user itself what it finds) once this one has ended.
    if (!m_bTaking || !m_pmAgicTV)
    {
        return FALSE;
    }
    std::vector<CString> paths;
    CString strCommandLine;
    const bool bOffer = handoff::TakeOffer(pCopyDataStruct, paths);
    if (!bOffer && !handoff::TakeCommandLine(pCopyDataStruct, strCommandLine))
    {
        return FALSE;
    }
    // Taken: whatever happens from here, the answer says so, or the later
    // start would offer the same files again.
    try
    {
        if (!bOffer)
        {
            // An older sender's command line, split as this program's own.
            // Its relative paths can only be read against this copy's folder.
            paths = FilesOfCommandLine(strCommandLine);
        }
        if (paths.empty())
        {
            // Started again without a file: the user wants to see the program.
            ComeForward();
        }
        m_pendingFiles.insert(m_pendingFiles.end(), paths.begin(), paths.end());
        if (!m_bImporting && !m_pendingFiles.empty())
        {
            PostMessage(kImportWaitingFiles, 0, 0);
        }
    }
    catch (...)
    {
        // Out of memory: the files that could not be queued are lost to
        // both copies; the later start at least ends.
    }
    return TRUE;
}

void CYorvaneDlg::ComeForward()
{
    // The window the user deals with: the dialog, or the window it shows
    // meanwhile (a message, the about box, the update dialog). A start with
    // files never shows the dialog; its import's windows come forward as
    // they open.
    const HWND hWnd = ::GetLastActivePopup(m_hWnd);
    if (!::IsWindowVisible(hWnd))
    {
        return;
    }
    if (IsIconic())
    {
        ShowWindow(SW_RESTORE);
    }
    // The later start let this process come to the front.
    ::SetForegroundWindow(hWnd);
}

void CYorvaneDlg::ShowRegistrationState()
{
    const CString strProgram = ThisProgramPath();
    const struct
    {
        int nID;
        CString strText;
    } lines[] = {
        {IDC_OPENERS, OpenersText(OpenerOf(L".tvpi", strProgram), OpenerOf(L".tvpid", strProgram))},
        {IDC_PLACES, PlacesText(RegisteredPlaces())},
        {IDC_OK_TEXT, OkText(IsInTemporaryFolder(strProgram))},
    };
    for (const auto& line : lines)
    {
        if (CWnd* pControl = GetDlgItem(line.nID))
        {
            pControl->SetWindowText(line.strText);
        }
    }
}

void CYorvaneDlg::OnBnClickedOk()
{
    const CString strProgram = ThisProgramPath();
    const IepgRegistration result = RegisterIepgHandlers(strProgram);
    if (result == IepgRegistration::TemporaryCopy || result == IepgRegistration::Failed)
    {
        // Nothing is in force: say so, and stay, so that closing does not
        // leave the user believing the browser now hands iEPG files to us.
        bool bNoSettings = false;
        ShowMessage(RegistrationMessage(result, {}, {}, bNoSettings));
        ShowRegistrationState();
        return;
    }
    // Windows keeps the user's own choice of program over any registration:
    // what the user is told is what Windows will do.
    bool bOfferSettings = false;
    const CString strMessage =
        RegistrationMessage(result, OpenerOf(L".tvpi", strProgram), OpenerOf(L".tvpid", strProgram), bOfferSettings);
    if (!bOfferSettings)
    {
        ShowMessage(strMessage);
    }
    else if (MessageBox(strMessage, handoff::kCaption, MB_ICONINFORMATION | MB_YESNO) == IDYES)
    {
        const bool bThisUser = result != IepgRegistration::MachineOnly;
        const CString strPage = DefaultAppsPage(WindowsBuild(), bThisUser);
        const HINSTANCE hResult = ::ShellExecuteW(m_hWnd, L"open", strPage, nullptr, nullptr, SW_SHOWNORMAL);
        if (reinterpret_cast<INT_PTR>(hResult) <= 32)
        {
            ShowMessage(L"Windowsの設定を開けませんでした。［スタート］→［設定］→［アプリ］→［既定のアプリ］で"
                        L"Yorvaneを選んでください。");
        }
    }
    StopTakingFiles();
    CDialog::OnOK();
}

void CYorvaneDlg::OnBnClickedUnregister()
{
    ShowMessage(UnregistrationMessage(UnregisterIepgHandlers(ThisProgramPath())));
    ShowRegistrationState();
}

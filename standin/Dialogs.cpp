#include "Dialogs.h"

#include "DialogIds.h"

#include <cwchar>
#include <vector>

namespace standin
{

namespace
{

// An address inside this library, to find its module (and its resources).
const int kAnchor = 0;

HMODULE ThisModule()
{
    HMODULE hModule = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&kAnchor), &hModule);
    return hModule;
}

const UINT_PTR kAnswerTimer = 1;

// What one open window works on; kept on the window (DWLP_USER).
struct Window
{
    const State* pState;
    Reservation* pReservation;
    // What the two windows do each in their own way: fill the controls when
    // the window opens, and take what OK accepts (false keeps it open).
    void (*pfnFill)(HWND hDlg, Window& window);
    bool (*pfnTake)(HWND hDlg, Window& window);
    // The change window: the texts as first shown, to tell whether the user
    // edited them, and for each item of the input list the index of its
    // input in the scene, or -1 for the reservation's own input.
    std::wstring strShownTitle;
    std::wstring strShownDescription;
    std::vector<int> items;
    LRESULT nShownItem;
};

Window* GetWindowData(HWND hDlg)
{
    return reinterpret_cast<Window*>(::GetWindowLongPtrW(hDlg, DWLP_USER));
}

std::wstring ControlText(HWND hDlg, int nID)
{
    HWND hControl = ::GetDlgItem(hDlg, nID);
    int cch = ::GetWindowTextLengthW(hControl);
    if (cch <= 0)
    {
        return std::wstring();
    }
    std::wstring text(static_cast<size_t>(cch) + 1, L'\0');
    cch = ::GetWindowTextW(hControl, &text[0], cch + 1);
    text.resize(cch > 0 ? static_cast<size_t>(cch) : 0);
    return text;
}

// Edit controls break lines with CR LF; the records with LF alone.
std::wstring ToEditText(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r'))
        {
            out += L'\r';
        }
        out += text[i];
    }
    return out;
}

std::wstring FromEditText(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
        {
            out += text[i];
        }
    }
    return out;
}

std::wstring ChannelText(const Channel& channel)
{
    wchar_t id[32];
    std::swprintf(id, 32, L"(0x%04lX)", static_cast<unsigned long>(channel.dwChannel));
    return channel.strName.empty() ? id : channel.strName + L" " + id;
}

// The scene's input with the channel identifier, or null.
const Input* FindInput(const State& state, DWORD dwChannel)
{
    for (const Input& input : state.inputs)
    {
        if (input.channel.dwChannel == dwChannel)
        {
            return &input;
        }
    }
    return nullptr;
}

// Presses the button the scene's switch names, as a click would.
void PressAnswer(HWND hDlg, const Switches& switches)
{
    int nID = switches.dialogs == DialogAnswer::Ok ? IDOK : IDCANCEL;
    ::PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nID)));
}

// Answers the window as the scene's switch says: at once, or after the
// pause it gives. The window exists all the same, so whoever looks for it
// by its title may find it first.
void ScheduleAnswer(HWND hDlg, const Switches& switches)
{
    if (switches.dialogs == DialogAnswer::User)
    {
        return;
    }
    if (switches.dwDialogDelay == 0 || ::SetTimer(hDlg, kAnswerTimer, switches.dwDialogDelay, nullptr) == 0)
    {
        PressAnswer(hDlg, switches);
    }
}

// The common part of both windows: keeping the data, coming to the front, the
// answer of an unattended scene, and Cancel. Returns true when the message is
// handled; each window fills its controls at WM_INITDIALOG itself.
bool CommonMessage(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg)
    {
    case WM_INITDIALOG:
        ::SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
        ::SetForegroundWindow(hDlg);
        ScheduleAnswer(hDlg, GetWindowData(hDlg)->pState->switches);
        return false;
    case WM_TIMER:
        if (wParam == kAnswerTimer)
        {
            ::KillTimer(hDlg, kAnswerTimer);
            PressAnswer(hDlg, GetWindowData(hDlg)->pState->switches);
            return true;
        }
        return false;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL)
        {
            ::EndDialog(hDlg, IDCANCEL);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The programme's times and texts, shown alike in both windows.
void ShowProgramme(HWND hDlg, const Reservation& r, int nStart, int nEnd, int nTitle, int nDescription)
{
    ::SetDlgItemTextW(hDlg, nStart, FormatTime(r.stStart).c_str());
    ::SetDlgItemTextW(hDlg, nEnd, FormatTime(r.stEnd).c_str());
    ::SetDlgItemTextW(hDlg, nTitle, r.strTitle.c_str());
    ::SetDlgItemTextW(hDlg, nDescription, ToEditText(r.strDescription).c_str());
}

void FillNewReservation(HWND hDlg, Window& window)
{
    const Reservation& r = *window.pReservation;
    ::SetDlgItemTextW(hDlg, IDC_NEWRES_CHANNEL, r.channel.strName.c_str());
    const Input* input = FindInput(*window.pState, r.channel.dwChannel);
    std::wstring inputText =
        input != nullptr ? ChannelText(input->channel) : ChannelText(r.channel) + L" 登録されていない入力";
    ::SetDlgItemTextW(hDlg, IDC_NEWRES_INPUT, inputText.c_str());
    ShowProgramme(hDlg, r, IDC_NEWRES_START, IDC_NEWRES_END, IDC_NEWRES_TITLE, IDC_NEWRES_DESCRIPTION);
}

// The registration window takes nothing back: OK stores the record as shown.
bool TakeNothing(HWND, Window&)
{
    return true;
}

void FillInputList(HWND hDlg, Window& window)
{
    HWND hList = ::GetDlgItem(hDlg, IDC_MODRES_INPUT);
    const Reservation& r = *window.pReservation;
    const std::vector<Input>& inputs = window.pState->inputs;
    int selected = -1;
    // The reservation's own input heads the list when the scene has no
    // usable input of its identifier, so that OK alone keeps it.
    const Input* own = FindInput(*window.pState, r.channel.dwChannel);
    if (own == nullptr || !own->bUsable)
    {
        window.items.push_back(-1);
        ::SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChannelText(r.channel).c_str()));
        selected = 0;
    }
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        if (!inputs[i].bUsable)
        {
            continue;
        }
        if (selected < 0 && &inputs[i] == own)
        {
            selected = static_cast<int>(window.items.size());
        }
        window.items.push_back(static_cast<int>(i));
        ::SendMessageW(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ChannelText(inputs[i].channel).c_str()));
    }
    ::SendMessageW(hList, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    window.nShownItem = selected;
}

// Takes the edits into the reservation; false, with the reason shown in the
// window, when a text cannot go into the record.
bool TakeEdits(HWND hDlg, Window& window)
{
    Reservation& r = *window.pReservation;
    // A text left as shown keeps its exact form (line breaks included).
    std::wstring title = ControlText(hDlg, IDC_MODRES_TITLE);
    title = title == window.strShownTitle ? r.strTitle : title;
    std::wstring description = ControlText(hDlg, IDC_MODRES_DESCRIPTION);
    description = description == window.strShownDescription ? r.strDescription : FromEditText(description);

    const wchar_t* why = nullptr;
    int nWrong = 0;
    if (!AnsiFits(title, sizeof tagTVMRESERVEINFO().szTitle))
    {
        why = L"番組名が長すぎるか、使えない文字が含まれています。";
        nWrong = IDC_MODRES_TITLE;
    }
    else if (!AnsiFits(description, sizeof tagTVMRESERVEINFO().szDescription))
    {
        why = L"番組内容が長すぎるか、使えない文字が含まれています。";
        nWrong = IDC_MODRES_DESCRIPTION;
    }
    if (why != nullptr)
    {
        ::SetDlgItemTextW(hDlg, IDC_MODRES_ERROR, why);
        ::SetFocus(::GetDlgItem(hDlg, nWrong));
        return false;
    }

    r.strTitle = title;
    r.strDescription = description;
    // An input left as shown keeps the record's channel, every field of it.
    LRESULT item = ::SendDlgItemMessageW(hDlg, IDC_MODRES_INPUT, CB_GETCURSEL, 0, 0);
    if (item != window.nShownItem && item >= 0 && static_cast<size_t>(item) < window.items.size() &&
        window.items[item] >= 0)
    {
        r.channel = window.pState->inputs[window.items[item]].channel;
    }
    return true;
}

void FillModifyReservation(HWND hDlg, Window& window)
{
    const Reservation& r = *window.pReservation;
    ::SetDlgItemTextW(hDlg, IDC_MODRES_ID, std::to_wstring(r.dwReserveID).c_str());
    ShowProgramme(hDlg, r, IDC_MODRES_START, IDC_MODRES_END, IDC_MODRES_TITLE, IDC_MODRES_DESCRIPTION);
    FillInputList(hDlg, window);
    // As the controls give them back, which may differ from what was set.
    window.strShownTitle = ControlText(hDlg, IDC_MODRES_TITLE);
    window.strShownDescription = ControlText(hDlg, IDC_MODRES_DESCRIPTION);
}

INT_PTR CALLBACK ReservationWindowProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (CommonMessage(hDlg, uMsg, wParam, lParam))
    {
        return TRUE;
    }
    switch (uMsg)
    {
    case WM_INITDIALOG:
    {
        Window* window = GetWindowData(hDlg);
        window->pfnFill(hDlg, *window);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
        {
            Window* window = GetWindowData(hDlg);
            if (window->pfnTake(hDlg, *window))
            {
                ::EndDialog(hDlg, IDOK);
            }
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

DialogOutcome Run(int nTemplate, HWND hOwner, Window& window)
{
    INT_PTR result = ::DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(nTemplate), hOwner, ReservationWindowProc,
                                       reinterpret_cast<LPARAM>(&window));
    return result == IDOK ? DialogOutcome::Ok : result == IDCANCEL ? DialogOutcome::Cancel : DialogOutcome::Failed;
}

} // namespace

DialogOutcome ShowNewReservation(HWND hOwner, const Reservation& reservation, const State& state)
{
    Reservation shown = reservation;
    Window window = {&state, &shown, FillNewReservation, TakeNothing, {}, {}, {}, -1};
    return Run(IDD_NEW_RESERVATION, hOwner, window);
}

DialogOutcome ShowModifyReservation(HWND hOwner, Reservation& reservation, const State& state)
{
    Reservation edited = reservation;
    Window window = {&state, &edited, FillModifyReservation, TakeEdits, {}, {}, {}, -1};
    DialogOutcome outcome = Run(IDD_MODIFY_RESERVATION, hOwner, window);
    if (outcome == DialogOutcome::Ok)
    {
        reservation = edited;
    }
    return outcome;
}

std::wstring FormatTime(const SYSTEMTIME& st)
{
    static const wchar_t* const kWeekdays[] = {L"日", L"月", L"火", L"水", L"木", L"金", L"土"};
    // The record's own weekday word may be unset: the calendar tells it.
    SYSTEMTIME day = {};
    day.wYear = st.wYear;
    day.wMonth = st.wMonth;
    day.wDay = st.wDay;
    FILETIME ft;
    SYSTEMTIME back;
    bool bDate = ::SystemTimeToFileTime(&day, &ft) && ::FileTimeToSystemTime(&ft, &back) && back.wDayOfWeek < 7;
    wchar_t text[64];
    if (bDate)
    {
        std::swprintf(text, 64, L"%04u/%02u/%02u(%ls) %02u:%02u", st.wYear, st.wMonth, st.wDay,
                      kWeekdays[back.wDayOfWeek], st.wHour, st.wMinute);
    }
    else
    {
        std::swprintf(text, 64, L"%04u/%02u/%02u %02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute);
    }
    return text;
}

} // namespace standin

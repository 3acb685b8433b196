#include "ScriptedDialog.h"

#include "afx/String.h"
#include "afx/WinApp.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// ---- Dialog templates as the resource holds them ---------------------------

struct ControlTemplate
{
    DWORD exStyle = 0;
    DWORD style = 0;
    // In dialog units, which scale with the dialog's font, so the numbers are the same on each
    // display.
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0;
    WORD classAtom = 0; // 0x80 button, 0x81 edit, 0x82 static
    std::wstring text;  // "#n" for an ordinal (an icon's resource id)
};

// The point size and face keep their defaults when the template has no font block. Controls stand
// in the order of the template.
struct DialogTemplate
{
    DWORD exStyle = 0;
    DWORD style = 0;
    short cx = 0, cy = 0;
    std::wstring caption;
    WORD pointSize = 0;
    std::wstring face;
    std::vector<ControlTemplate> controls;
};

// Reads the extended dialog template (DIALOGEX) of resource nID.
class TemplateReader
{
public:
    // Keeps the start as well as the position, because alignment is counted from the beginning of
    // the template. No length is known here, so a caller may read just what the format says is
    // there.
    explicit TemplateReader(const BYTE* p) : m_p(p), m_start(p) {}

    // Copies the bytes instead of casting the pointer, so T need not be aligned at the current
    // position. T must be trivially copyable.
    template <typename T> T Read()
    {
        T value;
        std::memcpy(&value, m_p, sizeof value);
        m_p += sizeof value;
        return value;
    }

    // A text, or an ordinal written 0xFFFF n.
    std::wstring ReadSzOrOrd()
    {
        // The first word is either the marker or already the first character. The words 0xFFFF
        // 0x0080 give "#128"; a single 0 gives an empty text, which is also how an absent menu or
        // class is stored.
        const WORD first = Read<WORD>();
        if (first == 0xFFFF)
        {
            return L"#" + std::to_wstring(Read<WORD>());
        }
        std::wstring text;
        // The loop stops after reading the terminating zero, so the position is left on the next
        // field and the zero is not part of the text.
        for (WORD ch = first; ch != 0; ch = Read<WORD>())
        {
            text += static_cast<wchar_t>(ch);
        }
        return text;
    }

    // Skips padding up to the next multiple of four from the template's start: offset 70 moves to
    // 72, and 72 stays.
    void AlignDword()
    {
        while ((m_p - m_start) % 4)
        {
            ++m_p;
        }
    }

private:
    const BYTE* m_p;
    const BYTE* m_start;
};

// A control's class as its atom; a template may also name the predefined
// classes, which the dialog manager takes as the same.
WORD ClassAtom(const std::wstring& cls)
{
    // "#128" becomes 128, that is 0x80. Asking for more than one character keeps stoi from
    // throwing on a lone "#".
    if (cls.size() > 1 && cls[0] == L'#')
    {
        return static_cast<WORD>(std::stoi(cls.substr(1)));
    }
    const struct
    {
        const wchar_t* name;
        WORD atom;
    } known[] = {{L"BUTTON", 0x80}, {L"EDIT", 0x81}, {L"STATIC", 0x82}};
    for (const auto& k : known)
    {
        // Class names are not case-sensitive in Windows, so "Static" and "STATIC" must give the
        // same atom.
        if (::lstrcmpiW(cls.c_str(), k.name) == 0)
        {
            return k.atom;
        }
    }
    // An unknown class gives 0, which equals none of the atoms ExpectKind asks for, so such a
    // control fails its check.
    return 0;
}

// Returns false, with dlg untouched, if the resource is missing or is not an extended template.
// Controls are appended, so dlg should be a new object.
bool LoadDialogTemplate(UINT nID, DialogTemplate& dlg)
{
    const HMODULE hModule = AfxGetResourceHandle();
    const HRSRC hRes = ::FindResourceW(hModule, MAKEINTRESOURCEW(nID), MAKEINTRESOURCEW(5)); // RT_DIALOG
    if (!hRes)
    {
        return false;
    }
    // The locked pointer refers to the loaded module's own memory, so there is nothing to release.
    TemplateReader r(static_cast<const BYTE*>(::LockResource(::LoadResource(hModule, hRes))));
    // The || operator evaluates from left to right, so the two reads happen in the order of the
    // format. An older template starts with its style at this place and does not match.
    if (r.Read<WORD>() != 1 || r.Read<WORD>() != 0xFFFF)
    { // version 1, extended
        return false;
    }
    r.Read<DWORD>(); // help id
    dlg.exStyle = r.Read<DWORD>();
    dlg.style = r.Read<DWORD>();
    const WORD count = r.Read<WORD>();
    // The dialog's x and y are not compared, but they must be consumed to reach its size.
    r.Read<short>();
    r.Read<short>();
    dlg.cx = r.Read<short>();
    dlg.cy = r.Read<short>();
    r.ReadSzOrOrd(); // menu
    r.ReadSzOrOrd(); // class
    dlg.caption = r.ReadSzOrOrd();
    // The font block exists just when this style bit is set. Reading it otherwise, or skipping it
    // when present, would shift every field that follows.
    if (dlg.style & DS_SETFONT)
    {
        dlg.pointSize = r.Read<WORD>();
        r.Read<WORD>(); // weight
        r.Read<BYTE>(); // italic
        r.Read<BYTE>(); // charset
        dlg.face = r.ReadSzOrOrd();
    }
    for (WORD i = 0; i < count; ++i)
    {
        // Each control starts on a four-byte boundary, but the texts before it consist of two-byte
        // words and may end halfway. The alignment belongs before the control, since nothing needs
        // to follow the last one.
        r.AlignDword();
        ControlTemplate c;
        r.Read<DWORD>(); // help id
        c.exStyle = r.Read<DWORD>();
        c.style = r.Read<DWORD>();
        c.x = r.Read<short>();
        c.y = r.Read<short>();
        c.cx = r.Read<short>();
        c.cy = r.Read<short>();
        // An extended template stores the id in four bytes; 0xFFFFFFFF becomes -1 here.
        c.id = static_cast<int>(r.Read<DWORD>());
        const std::wstring cls = r.ReadSzOrOrd();
        c.classAtom = ClassAtom(cls);
        c.text = r.ReadSzOrOrd();
        // The count of creation-data bytes that follow. They are passed over so that the next
        // control is read from its proper place.
        const WORD extra = r.Read<WORD>();
        for (WORD b = 0; b < extra; ++b)
        {
            r.Read<BYTE>();
        }
        dlg.controls.push_back(c);
    }
    return true;
}

// ---- What the dialogs must hold --------------------------------------------

// The about box names the project's version.
const wchar_t kAboutVersion[] = L"Yorvane, Version " YORVANE_PROJECT_VERSION_W;

enum class Kind
{
    DefPushButton,
    PushButton,
    GroupBox,
    Text,
    // An ampersand is shown as it is here, whereas in a plain Text it marks the next letter as a
    // mnemonic.
    TextNoPrefix,
    Icon,
    Edit,            // multi-line, border, tab stop
    EditReadOnly,    // multi-line, read-only, border
    EditReadOnlySunk // multi-line, read-only, border, sunken client edge
};

// A null text accepts any text that is not empty; an empty string demands that the control has
// none.
struct ControlRow
{
    int id;
    Kind kind;
    const wchar_t* text;
    short x, y, cx, cy;
};

struct DialogRow
{
    UINT id;
    const wchar_t* caption;
    WORD pointSize;
    const wchar_t* face;
    short cx, cy;
    bool visibleWithTaskbarButton; // WS_VISIBLE and WS_EX_APPWINDOW
    std::vector<ControlRow> controls;
};

const std::vector<DialogRow>& Dialogs()
{
    static const std::vector<DialogRow> dialogs = {
        {IDD_ABOUTBOX,
         L"バージョン情報 Yorvane",
         9,
         L"MS UI Gothic",
         170,
         62,
         false,
         {
             {IDC_STATIC, Kind::Icon, L"#128", 14, 14, 20, 20},
             {IDOK, Kind::DefPushButton, L"OK", 113, 41, 50, 14},
             {IDC_STATIC, Kind::TextNoPrefix, kAboutVersion, 42, 14, 114, 8},
             {IDC_STATIC, Kind::Text, nullptr, 42, 26, 114, 8}, // the makers' notice: any text
         }},
        {IDD_YORVANE_DIALOG,
         L"Yorvane",
         9,
         L"MS UI Gothic",
         260,
         160,
         true,
         {
             {IDOK, Kind::DefPushButton, L"OK", 149, 139, 50, 14},
             {IDCANCEL, Kind::PushButton, L"キャンセル", 203, 139, 50, 14},
             {IDC_UNREGISTER, Kind::PushButton, L"登録を解除(&U)", 7, 139, 70, 14},
             {IDC_STATIC, Kind::Text, L"　mAgicTV用の外部プリセット登録は全て自動で行うようになりました。", 7, 7, 246,
              18},
             // The state lines, which the dialog fills in.
             {IDC_OPENERS, Kind::Text, L"", 7, 29, 246, 40},
             {IDC_PLACES, Kind::Text, L"", 7, 73, 246, 18},
             {IDC_OK_TEXT, Kind::Text, L"", 7, 95, 246, 36},
         }},
        {IDD_UPDATE_DIALOG,
         L"更新予約情報",
         8,
         L"MS Shell Dlg",
         316,
         270,
         true,
         {
             {IDOK, Kind::DefPushButton, L"OK", 205, 249, 50, 14},
             {IDCANCEL, Kind::PushButton, L"キャンセル", 259, 249, 50, 14},
             {IDC_STATIC, Kind::GroupBox, L"現在の予約内容", 7, 79, 145, 184},
             {IDC_STATIC, Kind::GroupBox, L"更新内容", 164, 79, 145, 163},
             {IDC_STATIC, Kind::Text, L"テレビ局 : ", 17, 32, 33, 8},
             {IDC_STATIC, Kind::Text, L"チャンネル :", 175, 32, 36, 8},
             {IDC_STATIC, Kind::Text, L"予約時間 : ", 17, 46, 40, 8},
             {IDC_STATIC, Kind::Text, L"番組名", 17, 90, 25, 8},
             {IDC_STATIC, Kind::Text, L"番組名", 174, 90, 25, 8},
             {IDC_STATIC, Kind::Text, L"番組情報", 17, 138, 33, 8},
             {IDC_STATIC, Kind::Text, L"番組情報", 174, 138, 33, 8},
             {IDC_STATION, Kind::Text, L"ＴＶＱ", 51, 32, 116, 8},
             {IDC_CHANNEL, Kind::Text, L"外部入力(1,2:GXW)", 215, 32, 84, 8},
             {IDC_PERIOD, Kind::Text, L"2011/09/02 (金) 10:00～10:30", 57, 46, 112, 8},
             {IDC_STATIC, Kind::GroupBox, L"予約情報", 7, 19, 302, 54},
             {IDC_NEW_TITLE, Kind::Edit, L"", 173, 103, 126, 31},
             {IDC_NEW_INFO, Kind::Edit, L"", 173, 149, 126, 60},
             {IDC_CUR_INFO, Kind::EditReadOnlySunk, L"", 17, 149, 126, 60},
             {IDC_CUR_TITLE, Kind::EditReadOnly, L"", 17, 103, 126, 31},
             {IDC_OPEN_MODIFY, Kind::PushButton, L"mAgicTvの予約変更を開く", 17, 241, 126, 14},
             {IDC_WEEK, Kind::Text, nullptr, 57, 58, 240, 8}, // a sample text, replaced when shown
             // What the dialog is about, and what OK and the other button do.
             {IDC_STATIC, Kind::Text, nullptr, 7, 7, 302, 8},
             {IDC_STATIC, Kind::Text, nullptr, 174, 211, 126, 24},
             {IDC_STATIC, Kind::Text, nullptr, 17, 211, 126, 24},
         }},
    };
    return dialogs;
}

// The styles that make a control of its kind. Edits are checked against every
// style that would change how they behave: scrolling, Enter, tab stop.
void ExpectKind(const ControlTemplate& c, Kind kind)
{
    // The mask names the wanted and the unwanted bits together. Comparing the masked style for
    // equality therefore also fails on a bit too many: an edit with ES_AUTOVSCROLL added does not
    // pass as Kind::Edit.
    const DWORD editBits = ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_WANTRETURN | WS_HSCROLL |
                           WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    EXPECT_EQ(c.style & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
    switch (kind)
    {
    case Kind::DefPushButton:
    case Kind::PushButton:
    case Kind::GroupBox:
        EXPECT_EQ(c.classAtom, 0x80);
        // The button type is a number in the low bits, not a set of flags, so it is masked out and
        // compared whole. The cast keeps both sides of the comparison unsigned.
        EXPECT_EQ(c.style & BS_TYPEMASK, DWORD(kind == Kind::DefPushButton ? BS_DEFPUSHBUTTON
                                               : kind == Kind::PushButton  ? BS_PUSHBUTTON
                                                                           : BS_GROUPBOX));
        break;
    case Kind::Text:
    case Kind::TextNoPrefix:
    case Kind::Icon:
        EXPECT_EQ(c.classAtom, 0x82);
        // SS_LEFT is 0, so no single bit could show it; only the masked type can be compared.
        EXPECT_EQ(c.style & SS_TYPEMASK, DWORD(kind == Kind::Icon ? SS_ICON : SS_LEFT));
        // Works in both directions: TextNoPrefix must have the bit, and Text and Icon must not.
        EXPECT_EQ((c.style & SS_NOPREFIX) != 0, kind == Kind::TextNoPrefix);
        break;
    case Kind::Edit:
        EXPECT_EQ(c.classAtom, 0x81);
        EXPECT_EQ(c.style & editBits, DWORD(ES_MULTILINE | WS_BORDER | WS_TABSTOP));
        EXPECT_EQ(c.exStyle & WS_EX_CLIENTEDGE, 0u);
        break;
    case Kind::EditReadOnly:
    case Kind::EditReadOnlySunk:
        EXPECT_EQ(c.classAtom, 0x81);
        EXPECT_EQ(c.style & editBits, DWORD(ES_MULTILINE | ES_READONLY | WS_BORDER));
        // The client edge is the one difference between the two read-only kinds, so one comparison
        // covers both.
        EXPECT_EQ((c.exStyle & WS_EX_CLIENTEDGE) != 0, kind == Kind::EditReadOnlySunk);
        break;
    }
}

// ---- Dialog 102 on screen ---------------------------------------------------

struct Child
{
    std::wstring cls;
    std::wstring text;
    int id;
};

// Called once for each child window. lParam carries the address of the caller's vector, and
// returning TRUE keeps the enumeration going.
BOOL CALLBACK AddChild(HWND hWnd, LPARAM lParam)
{
    wchar_t cls[64] = {};
    ::GetClassNameW(hWnd, cls, 64);
    CString text;
    CWnd(hWnd).GetWindowText(text);
    // The cast brings an id reported as 65535 to -1, so a static control matches IDC_STATIC
    // whichever way its id was stored.
    reinterpret_cast<std::vector<Child>*>(lParam)->push_back(
        {cls, text.GetString(), static_cast<short>(::GetDlgCtrlID(hWnd))});
    return TRUE;
}

// Windows are enumerated in z-order, which in a new dialog follows the template, so the callers
// may rely on positions in the result.
std::vector<Child> Children(HWND hDlg)
{
    std::vector<Child> children;
    ::EnumChildWindows(hDlg, &AddChild, reinterpret_cast<LPARAM>(&children));
    return children;
}
} // namespace

TEST(ResourceTest, DialogsHoldEveryControlOfTheirTables)
{
    for (const DialogRow& want : Dialogs())
    {
        SCOPED_TRACE(testing::Message() << "dialog " << want.id);
        // Must be new in each round, because loading appends to its controls.
        DialogTemplate got;
        ASSERT_TRUE(LoadDialogTemplate(want.id, got));
        EXPECT_EQ(got.caption, want.caption);
        EXPECT_EQ(got.pointSize, want.pointSize);
        EXPECT_EQ(got.face, want.face);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        const DWORD frame = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // WS_CAPTION consists of two bits, so the test is for the whole mask and not just for a
        // nonzero result. Further styles are allowed.
        EXPECT_EQ(got.style & frame, frame);
        EXPECT_EQ((got.style & WS_VISIBLE) != 0, want.visibleWithTaskbarButton);
        EXPECT_EQ((got.exStyle & WS_EX_APPWINDOW) != 0, want.visibleWithTaskbarButton);

        // Stops the test on a different count, since the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(got.controls.size(), want.controls.size());
        for (size_t i = 0; i < want.controls.size(); ++i)
        {
            const ControlRow& w = want.controls[i];
            const ControlTemplate& g = got.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << ", id " << w.id);
            EXPECT_EQ(g.id, w.id);
            if (w.text)
            {
                EXPECT_EQ(g.text, w.text);
            }
            else
            {
                EXPECT_FALSE(g.text.empty());
            }
            EXPECT_EQ(g.x, w.x);
            EXPECT_EQ(g.y, w.y);
            EXPECT_EQ(g.cx, w.cx);
            EXPECT_EQ(g.cy, w.cy);
            ExpectKind(g, w.kind);
        }
    }
}

TEST(ResourceTest, MainDialogShowsItsJapaneseTexts)
{
    ScriptedDialog dlg(IDD_YORVANE_DIALOG);
    std::vector<Child> children;
    CString caption;
    bool visible = false;
    LONG_PTR exStyle = 0;
    dlg.m_script = [&](ScriptedDialog& d)
    {
        children = Children(d.m_hWnd);
        d.GetWindowText(caption);
        visible = d.IsWindowVisible() != FALSE;
        exStyle = ::GetWindowLongPtrW(d.m_hWnd, GWL_EXSTYLE);
        d.SendMessage(WM_CLOSE);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    EXPECT_EQ(caption, L"Yorvane"); // the title a second start looks for
    EXPECT_TRUE(visible);
    EXPECT_NE(exStyle & WS_EX_APPWINDOW, 0);
    std::vector<std::wstring> statics;
    for (const Child& c : children)
    {
        if (c.cls == L"Static")
        {
            statics.push_back(c.text);
        }
    }
    const std::vector<std::wstring> want = {
        L"　mAgicTV用の外部プリセット登録は全て自動で行うようになりました。",
        L"",
        L"",
        L"",
    };
    EXPECT_EQ(statics, want);
    ASSERT_EQ(children.size(), 7u);
    EXPECT_EQ(children[1].text, L"キャンセル");
    EXPECT_EQ(children[1].id, IDCANCEL);
    EXPECT_EQ(children[2].text, L"登録を解除(&U)");
    EXPECT_EQ(children[2].id, IDC_UNREGISTER);
}

TEST(ResourceTest, UpdateDialogControlsAreThereOnScreen)
{
    ScriptedDialog dlg(IDD_UPDATE_DIALOG);
    std::vector<std::pair<int, std::wstring>> found;
    dlg.m_script = [&](ScriptedDialog& d)
    {
        // Lists the controls that have an id of their own; IDC_STATIC is shared by many labels and
        // could not single one out. The order must match that of the expected list below.
        const int ids[] = {IDOK,          IDCANCEL,     IDC_STATION,   IDC_CHANNEL,  IDC_PERIOD,     IDC_WEEK,
                           IDC_CUR_TITLE, IDC_CUR_INFO, IDC_NEW_TITLE, IDC_NEW_INFO, IDC_OPEN_MODIFY};
        for (int id : ids)
        {
            // Stays empty when the control is missing, so the final comparison shows which id was
            // not found instead of the script failing halfway.
            wchar_t cls[64] = {};
            if (const HWND h = ::GetDlgItem(d.m_hWnd, id))
            {
                ::GetClassNameW(h, cls, 64);
            }
            found.push_back({id, cls});
        }
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const std::vector<std::pair<int, std::wstring>> want = {
        {IDOK, L"Button"},        {IDCANCEL, L"Button"},   {IDC_STATION, L"Static"},     {IDC_CHANNEL, L"Static"},
        {IDC_PERIOD, L"Static"},  {IDC_WEEK, L"Static"},   {IDC_CUR_TITLE, L"Edit"},     {IDC_CUR_INFO, L"Edit"},
        {IDC_NEW_TITLE, L"Edit"}, {IDC_NEW_INFO, L"Edit"}, {IDC_OPEN_MODIFY, L"Button"},
    };
    EXPECT_EQ(found, want);
}

TEST(ResourceTest, StringTableHoldsTheAboutCommand)
{
    // Starts with a text of its own to show that loading replaces it. The second load uses an id
    // without a string and must clear the text, not leave the earlier one.
    CString text(L"old");
    EXPECT_TRUE(text.LoadString(IDS_ABOUTBOX));
    EXPECT_EQ(text, L"バージョン情報 Yorvane(&A)...");
    EXPECT_FALSE(text.LoadString(4711));
    EXPECT_TRUE(text.IsEmpty());
}

// The icon's sizes and the manifest are read out of Yorvane.exe itself
// (tests/unit/version).
TEST(ResourceTest, IconLoads)
{
    CWinAppEx app;
    EXPECT_NE(app.LoadIcon(IDR_MAINFRAME), nullptr);
}

// CDialog: a dialog resource run modally. The dialog procedure receives the
// object through the creation parameter, keeps it on the window and hands
// every message to the virtual WindowProc, which routes the messages the
// program handles to their virtual handlers; the object lets go of the
// window at WM_NCDESTROY.
//
// Once OnInitDialog has run, a dialog it did not move is centred (CenterWindow:
// on its owner, or on the screen where the user is), whatever the resource's
// style says; a dialog that placed itself stays where it put itself.
//
// A handler that calls Default() (the base handlers do) leaves its message to
// the dialog manager's own processing, which runs when the handler returns:
// closing on WM_CLOSE, moving and minimising on WM_SYSCOMMAND, painting the
// background on WM_PAINT. Any other result a handler gives is the message's
// result.
#pragma once

#include "afx/String.h"
#include "afx/Wnd.h"

#include <exception>

class CDataExchange;

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)

public:
    // pParentWnd null: the dialog is owned by the application's main window
    // when that has a window, else by none.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog until EndDialog; returns EndDialog's result, or -1 when
    // the dialog could not be created (missing resource) or is running already.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // TRUE: controls' texts into the members; FALSE: members into the
    // controls. FALSE when a control DoDataExchange names is missing.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

protected:
    // Moves the members into the controls; TRUE lets the system set the focus.
    virtual BOOL OnInitDialog();
    // Takes the controls' texts (the dialog stays when that fails), then ends
    // the dialog with IDOK.
    virtual void OnOK();
    // Ends the dialog with IDCANCEL.
    virtual void OnCancel();
    // Binds members to controls with DDX_Text; nothing by default.
    virtual void DoDataExchange(CDataExchange* pDX);

    // Every message after WM_SETFONT comes here first. Override it to handle a
    // message the handlers below do not cover, and call the base for the rest.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Leaves the current message to the dialog manager; returns 0.
    LRESULT Default();

    // WM_COMMAND. Return TRUE when handled. The base runs OnOK for IDOK and
    // OnCancel for IDCANCEL (buttons, Enter, Escape, the close box) and leaves
    // everything else to Default().
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnPaint();
    virtual HCURSOR OnQueryDragIcon();
    virtual void OnDestroy();
    // hWndFrom is the sender's wParam, which need not be a window. The result
    // goes back to the sender: TRUE when the data was taken. The base answers
    // FALSE.
    virtual BOOL OnCopyData(HWND hWndFrom, COPYDATASTRUCT* pCopyDataStruct);

    // A handler let an exception out. It never travels on through the system's
    // code: the message counts as handled with result 0 (a WM_PAINT has its
    // area validated). Override to tell the user; nothing by default.
    virtual void OnHandlerException(UINT message, std::exception_ptr error);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerWindow() const;
    void CenterUnlessMoved(const RECT& rectBeforeInit);

    // The message being handled; a handler may send others, so they nest.
    struct CurrentMessage
    {
        bool bDefault = false;
    };
    CurrentMessage* m_pCurrent = nullptr;
};

// One pass of UpdateData: the direction and the dialog.
class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    // The control with the id; null, and the exchange marked failed, when the
    // dialog has none.
    HWND PrepareCtrl(int nIDC);
    bool Failed() const { return m_bFailed; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

private:
    bool m_bFailed = false;
};

// Exchanges a control's whole text with value.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

// CDialog: modal and modeless dialogs from dialog templates, attached to their object before the
// first message, with OnInitDialog, OnOK/OnCancel, data exchange and the dialog colours.
#pragma once

#include "afx/Wnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    // A dialog from dialog resource lpszTemplateName (or nIDTemplate) of the resource module;
    // pParentWnd null: the main window owns it.
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Modeless: creates the dialog now and returns TRUE when it exists. The owner stays enabled;
    // end it with DestroyWindow.
    virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // Makes a later DoModal use the template in memory (which must stay valid until then).
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);

    // Modal: disables the owner's top-level window, runs the dialog's own message loop (every
    // message through the application's PreTranslateMessage, so the dialog's IsDialogMessage),
    // and returns EndDialog's result; -1 when the dialog could not be made. The window is
    // destroyed before it returns.
    virtual int DoModal();
    // Ends a modal dialog with nResult (returned by DoModal); hides a modeless one.
    void EndDialog(int nResult);

    // Called by WM_INITDIALOG: the base calls UpdateData(FALSE) and returns TRUE (the dialog
    // manager then gives the focus to the first control).
    virtual BOOL OnInitDialog();
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK) when it succeeded. IDCANCEL: EndDialog(IDCANCEL).
    virtual void OnOK();
    virtual void OnCancel();

    void GotoDlgCtrl(CWnd* pWndCtrl); // the focus to the control, selecting an edit's text
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const; // DC_HASDEFID in the high word when there is a default button
    void MapDialogRect(LPRECT lpRect) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    // Creates the window from the template with this object attached to it.
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd);
    // The template of m_lpszTemplateName or m_lpDialogTemplate; null when missing.
    LPCDLGTEMPLATE FindTemplate() const;
    // Pumps messages until EndDialog; FALSE when WM_QUIT came (it is posted again for the outer loop).
    BOOL RunModalLoop();

    // The dialog's background and text colours of CWinApp::SetDialogBkColor, for the dialog,
    // static texts, buttons and message boxes.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    int m_nModalResult = -1;
    BOOL m_bModal = FALSE;
    BOOL m_bContinueModal = FALSE;

    DECLARE_MESSAGE_MAP()
};

// How a window made from a dialog template (a dialog or a form view) answers WM_CTLCOLORxxx about
// pWnd: the control's own colours when it chooses them, else, for the window itself, message
// boxes, static texts and buttons, the colours of CWinApp::SetDialogBkColor. FALSE when neither
// applies, so that the caller's default procedure answers.
BOOL AfxDialogCtlColor(CWnd* pHost, CDC* pDC, CWnd* pWnd, UINT nCtlColor, HBRUSH* phbr);

// The procedure of every dialog that has a CDialog: WM_INITDIALOG calls OnInitDialog; everything
// else goes through the object's message map before it reaches the dialog manager.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The base of the subsystem's dialogs: a modal dialog made from a template of the program's
// resources by the windowing layer's dialog manager, attached to a CWnd so that its buttons and
// controls reach the class's message map. Private to platform/mapiui.
#pragma once

#include "afx/Afx.h"
#include "mapi/Mapi.h"

#include <string>

// Message-box styles the dialogs use, as the standard numbers, while the windowing layer's
// message-box header does not define them.
#ifndef MB_YESNO
#define MB_YESNO 0x00000004L
#endif
#ifndef MB_ICONSTOP
#define MB_ICONSTOP 0x00000010L
#endif
#ifndef MB_DEFBUTTON2
#define MB_DEFBUTTON2 0x00000100L
#endif

namespace tlv::mapiui {

class CMapiDialog : public CWnd {
public:
    // nIDTemplate: a dialog resource of the class library's resource handle. hWndParent: the owner
    // (may be null).
    CMapiDialog(UINT nIDTemplate, HWND hWndParent);
    ~CMapiDialog() override;

    // Runs the dialog; IDOK, IDCANCEL or what EndDialog was given; -1 when the template is missing
    // or a control could not be made.
    virtual INT_PTR DoModal();

protected:
    // Called once the controls exist; TRUE lets the dialog manager set the focus.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // A key a list box with LBS_WANTKEYBOARDINPUT got: -1 for the default action, -2 when handled.
    virtual int OnVKeyToItem(UINT nKey, HWND hWndListBox, UINT nIndex);
    void EndDialog(int nResult);

    // Control helpers by id.
    HWND Item(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    std::string ItemText(int nID) const;
    void SetItemText(int nID, const std::string& text) { ::SetDlgItemText(m_hWnd, nID, text.c_str()); }
    void ShowItem(int nID, bool fShow) { ::ShowWindow(Item(nID), fShow ? SW_SHOW : SW_HIDE); }
    void EnableItem(int nID, bool fEnable) { ::EnableWindow(Item(nID), fEnable ? TRUE : FALSE); }
    void FocusItem(int nID);
    // A message box owned by this dialog, with the application's name as caption.
    int Ask(const std::string& text, UINT nType);
    HWND ParentWindow() const { return m_hWndParent; }

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate;
    HWND m_hWndParent;
};

// A string of the resources (empty when missing); with one or two %s filled in.
std::string LoadText(UINT nID);
std::string FormatText(UINT nID, const std::string& a, const std::string& b = {});

} // namespace tlv::mapiui

// The base of the subsystem's dialogs: a modal CDialog made from a template of the program's
// resources, owned by the window the caller's UI parameter names, with the helpers the dialogs
// share. Private to platform/mapiui.
#pragma once

#include "afx/Afx.h"
#include "mapi/Provider.h"
#include "ole/NonCopyable.h"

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

class CMapiDialog : public CDialog {
public:
    // nIDTemplate: a dialog resource of the class library's resource handle. hWndParent: the owner
    // (null: the application's main window, if any).
    CMapiDialog(UINT nIDTemplate, HWND hWndParent);

protected:
    // A key a list box with LBS_WANTKEYBOARDINPUT got: -1 for the list's own action, -2 when handled.
    virtual int OnVKeyToItem(UINT nKey, HWND hWndListBox, UINT nIndex);
    afx_msg LRESULT OnVKeyToItemMessage(WPARAM wParam, LPARAM lParam);

    // Control helpers by id.
    HWND Item(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    std::string ItemText(int nID) const;
    void SetItemText(int nID, const std::string& text) { ::SetDlgItemText(m_hWnd, nID, text.c_str()); }
    void ShowItem(int nID, bool fShow) { ::ShowWindow(Item(nID), fShow ? SW_SHOW : SW_HIDE); }
    void EnableItem(int nID, bool fEnable) { ::EnableWindow(Item(nID), fEnable ? TRUE : FALSE); }
    void FocusItem(int nID);
    // A message box owned by this dialog, with the application's name as caption.
    int Ask(const std::string& text, UINT nType);

    DECLARE_MESSAGE_MAP()
};

// Gives the focus back to the control that had it when a nested dialog run in its scope ends,
// so that the keyboard goes on where it was.
class CFocusKeeper : private tlv::NonCopyable {
public:
    CFocusKeeper()
        : m_hFocus(::GetFocus())
    {
    }
    ~CFocusKeeper()
    {
        if (m_hFocus && ::IsWindow(m_hFocus) && ::IsWindowVisible(m_hFocus))
            ::SetFocus(m_hFocus);
    }

private:
    HWND m_hFocus;
};

// A string of the resources (empty when missing); with one or two %s filled in.
std::string LoadText(UINT nID);
std::string FormatText(UINT nID, const std::string& a, const std::string& b = {});
// What a dialog's DoModal result tells the subsystem's caller: S_OK for IDOK, MAPI_E_CALL_FAILED
// when the dialog could not be made (-1), MAPI_E_USER_CANCEL for any other end.
HRESULT HrFromModal(INT_PTR nResult);

} // namespace tlv::mapiui

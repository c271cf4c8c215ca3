// CCommonDialog: the owner of the common dialogs.
#include "afx/CommonDialog.h"

#include "afx/WinApp.h"

// Builds the CDialog base with a null template name and finds the owner window, null when there is
// none.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd)
    : CDialog(static_cast<LPCSTR>(nullptr), pParentWnd)
{
}

HWND CCommonDialog::OwnerHwnd() const
{
    CWnd* pWnd = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

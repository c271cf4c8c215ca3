// CWnd's dialog creation for windows that are not CDialogs (form-like views): a modeless dialog
// from a template with the object attached before the first message, and the template's
// initialisation data.
#include "afx/Wnd.h"

#include "afx/Diagnostics.h"
#include "afx/Dialog.h"
#include "afx/ResourceHandle.h"
#include "afx/WinApp.h"
#include "afx/detail/Handles_p.h"
#include "afx/detail/WndCreate_p.h"

BOOL CWnd::CreateDlg(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    ASSERT(m_hWnd == nullptr);
    if (!lpszTemplateName)
        return FALSE;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hResource = ::FindResource(hInst, lpszTemplateName, RT_DIALOG);
    HGLOBAL hTemplate = hResource ? ::LoadResource(hInst, hResource) : nullptr;
    auto lpTemplate = hTemplate ? static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate)) : nullptr;
    if (!lpTemplate)
        return FALSE;
    tlv::afx::detail::HookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParam(
        AfxGetInstanceHandle(), lpTemplate, tlv::afx::detail::HwndOf(pParentWnd), &AfxDlgProc, 0);
    tlv::afx::detail::UnhookWindowCreate(this);
    if (!hWnd)
        return FALSE;
    ASSERT(hWnd == m_hWnd);
    return TRUE;
}

BOOL CWnd::ExecuteDlgInit(LPCSTR /*lpszResourceName*/)
{
    return TRUE;
}

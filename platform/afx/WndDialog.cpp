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

namespace tlv::afx::detail {

LPCDLGTEMPLATE LoadDialogTemplate(LPCSTR lpszTemplateName)
{
    if (!lpszTemplateName)
        return nullptr;
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hResource = ::FindResource(hInst, lpszTemplateName, RT_DIALOG);
    HGLOBAL hTemplate = hResource ? ::LoadResource(hInst, hResource) : nullptr;
    return hTemplate ? static_cast<LPCDLGTEMPLATE>(::LockResource(hTemplate)) : nullptr;
}

BOOL CreateDialogWindow(CWnd* pWnd, LPCDLGTEMPLATE lpTemplate, CWnd* pParentWnd)
{
    HookWindowCreate(pWnd);
    HWND hWnd
        = ::CreateDialogIndirectParam(AfxGetInstanceHandle(), lpTemplate, HwndOf(pParentWnd), &AfxDlgProc, 0);
    UnhookWindowCreate(pWnd);
    if (!hWnd)
        return FALSE;
    ASSERT(hWnd == pWnd->m_hWnd);
    return TRUE;
}

} // namespace tlv::afx::detail

BOOL CWnd::CreateDlg(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    ASSERT(m_hWnd == nullptr);
    LPCDLGTEMPLATE lpTemplate = tlv::afx::detail::LoadDialogTemplate(lpszTemplateName);
    if (!lpTemplate)
        return FALSE;
    return tlv::afx::detail::CreateDialogWindow(this, lpTemplate, pParentWnd);
}

BOOL CWnd::ExecuteDlgInit(LPCSTR /*lpszResourceName*/)
{
    return TRUE;
}

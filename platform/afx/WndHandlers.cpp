// CWnd's default message handlers: each passes the message being handled to Default(), so a
// derived handler that calls its base gets the window's previous or default behaviour. The
// owner-draw and colour handlers first offer the message to the control it concerns.
#include "afx/Wnd.h"

#include "afx/DC.h"
#include "afx/Menu.h"

// Default() takes no arguments because it works from the message being handled, so a derived
// handler that calls the base with other argument values does not change what the default
// processing sees. The result answers WM_CREATE, where -1 makes the window's creation fail.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return int(Default());
}

// FALSE as the answer to WM_NCCREATE ends creation before WM_CREATE is sent.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT)
{
    return BOOL(Default());
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnMove(int, int)
{
    Default();
}

// DefWindowProc validates the update region here with BeginPaint and EndPaint. An override that
// neither validates it nor calls the base keeps getting WM_PAINT.
void CWnd::OnPaint()
{
    Default();
}

// DefWindowProc erases with the class brush. For a class registered with a null brush, such as
// AFX_WND, it erases nothing and answers zero.
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return BOOL(Default());
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}

// DefWindowProc destroys the window on WM_CLOSE, so an override that wants to keep it open returns
// without calling the base.
void CWnd::OnClose()
{
    Default();
}

void CWnd::OnEnable(BOOL)
{
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnMButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return BOOL(Default());
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

// DefWindowProc asks the parent window first; TRUE ends the search for a cursor.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return BOOL(Default());
}

UINT CWnd::OnGetDlgCode()
{
    return UINT(Default());
}

void CWnd::OnInitMenu(CMenu*)
{
    Default();
}

void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL)
{
    Default();
}

void CWnd::OnMenuSelect(UINT, UINT, HMENU)
{
    Default();
}

void CWnd::OnFontChange()
{
    Default();
}

void CWnd::OnSysColorChange()
{
    Default();
}

void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}

void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}

// DefWindowProc sends WM_SIZE and WM_MOVE from this message, so an override that leaves out the
// base call also stops OnSize and OnMove.
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}

LRESULT CWnd::OnNcHitTest(CPoint)
{
    return LRESULT(Default());
}

BOOL CWnd::OnQueryEndSession()
{
    return BOOL(Default());
}

void CWnd::OnEndSession(BOOL)
{
    Default();
}

void CWnd::OnCancelMode()
{
    Default();
}

void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}

int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return int(Default());
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*)
{
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

void CWnd::OnChildActivate()
{
    Default();
}

void CWnd::OnParentNotify(UINT, LPARAM)
{
    Default();
}

namespace {

// Offers the current message to the control's own object; TRUE (and *pResult) when it took it.
BOOL ReflectToChild(HWND hWndChild, LRESULT* pResult)
{
    // A temporary CWnd would have no overrides to offer the message to, so only an attached object
    // counts. A null handle, as from a failed GetDlgItem, also ends in FALSE.
    CWnd* pChild = CWnd::FromHandlePermanent(hWndChild);
    if (!pChild)
        return FALSE;
    const MSG* pMsg = CWnd::GetCurrentMessage();
    return pChild->OnChildNotify(pMsg->message, pMsg->wParam, pMsg->lParam, pResult);
}

} // namespace

// For a menu item hwndItem holds a menu handle, not a window, so the type is tested before the
// handle is used.
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct->CtlType != ODT_MENU && ReflectToChild(lpDrawItemStruct->hwndItem, nullptr))
        return;
    Default();
}

// MEASUREITEMSTRUCT carries no window handle, so the control is found by its ID.
void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    if (lpMeasureItemStruct->CtlType != ODT_MENU && ReflectToChild(::GetDlgItem(m_hWnd, nIDCtl), nullptr))
        return;
    Default();
}

// The sort order the control reports has to reach the sender, so lResult is passed here, unlike in
// the draw and measure handlers.
int CWnd::OnCompareItem(int nIDCtl, LPCOMPAREITEMSTRUCT)
{
    LRESULT lResult = 0;
    if (ReflectToChild(::GetDlgItem(m_hWnd, nIDCtl), &lResult))
        return static_cast<int>(lResult);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int nIDCtl, LPDELETEITEMSTRUCT)
{
    if (ReflectToChild(::GetDlgItem(m_hWnd, nIDCtl), nullptr))
        return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT lResult = 0;
    // WM_CTLCOLORDLG names the dialog itself as the window; the handle comparison keeps such a
    // message from being offered back to its own receiver.
    if (pWnd && pWnd->m_hWnd != m_hWnd && ReflectToChild(pWnd->m_hWnd, &lResult))
        return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

CDC* AfxDCFromHandle(HDC hDC)
{
    return CDC::FromHandle(hDC);
}

CMenu* AfxMenuFromHandle(HMENU hMenu)
{
    return CMenu::FromHandle(hMenu);
}

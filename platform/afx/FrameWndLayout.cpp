// CFrameWnd's layout: the control bars along the sides and the client in the rest, redone when the
// frame's size changes or a bar is shown or hidden.
#include "afx/FrameWnd.h"

#include "afx/ControlBar.h"

void CFrameWnd::RecalcLayout(BOOL /*bNotify*/)
{
    if (m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int /*cx*/, int /*cy*/)
{
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

LRESULT CFrameWnd::OnRecalcParent(WPARAM, LPARAM)
{
    RecalcLayout();
    return 0;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    if (!nID)
        return nullptr;
    HWND hWndBar = ::GetDlgItem(m_hWnd, int(nID));
    CWnd* pWnd = hWndBar ? CWnd::FromHandlePermanent(hWndBar) : nullptr;
    return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(pWnd) : nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar)
        return;
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (bDelay)
        m_nIdleFlags |= idleLayout;
    else
        RecalcLayout();
}

// CFrameWnd's message bar: the prompt of the menu item under the mouse (the part of the
// command's string before '\n'), the idle prompt otherwise, and WM_SETMESSAGESTRING.
#include "afx/FrameWnd.h"

#include "afx/ExtractSubString.h"

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString strFull;
    if (strFull.LoadString(nID))
        AfxExtractSubString(rMessage, strFull, 0);
    else
        rMessage.Empty();
}

CWnd* CFrameWnd::GetMessageBar()
{
    CFrameWnd* pTop = GetTopLevelFrame();
    if (!pTop)
        pTop = this;
    HWND hWndBar = ::GetDlgItem(pTop->m_hWnd, AFX_IDW_STATUS_BAR);
    return hWndBar ? CWnd::FromHandlePermanent(hWndBar) : nullptr;
}

void CFrameWnd::SetMessageText(LPCSTR lpszText)
{
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID)
{
    SendMessage(WM_SETMESSAGESTRING, WPARAM(nID));
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT nIDLast = m_nIDLastMessage;
    if (CWnd* pMessageBar = GetMessageBar()) {
        CString strMessage;
        LPCSTR lpsz = "";
        if (lParam)
            lpsz = reinterpret_cast<LPCSTR>(lParam);
        else if (wParam) {
            GetMessageString(UINT(wParam), strMessage);
            lpsz = strMessage;
        }
        pMessageBar->SetWindowText(lpsz);
        // The frame that owns the bar shows this message now, whichever frame asked.
        if (CFrameWnd* pOwner = pMessageBar->GetParentFrame(); pOwner && pOwner != this) {
            pOwner->m_nIDLastMessage = UINT(wParam);
            pOwner->m_nIDTracking = UINT(wParam);
        }
    }
    m_nIDLastMessage = UINT(wParam);
    m_nIDTracking = UINT(wParam);
    return LRESULT(nIDLast);
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM, LPARAM)
{
    return OnSetMessageString(AFX_IDS_IDLEMESSAGE, 0);
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU /*hSysMenu*/)
{
    CFrameWnd* pFrame = GetTopLevelFrame();
    if (!pFrame)
        pFrame = this;
    if (nFlags == 0xFFFF) {
        pFrame->m_nIDTracking = AFX_IDS_IDLEMESSAGE; // the menu closed
    } else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK))) {
        pFrame->m_nIDTracking = 0;
    } else if (nItemID >= 0xF000) {
        pFrame->m_nIDTracking = 0; // system commands and the Window menu's children have no prompt
    } else {
        pFrame->m_nIDTracking = nItemID;
    }
    // The prompt shows at once: the toolkit's menus leave no idle pass while they are open.
    if (pFrame->m_nIDTracking != pFrame->m_nIDLastMessage)
        pFrame->SetMessageText(pFrame->m_nIDTracking);
}

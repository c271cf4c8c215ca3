// CFrameWnd's item states: menu items through CCmdUI when a popup opens, the idle pass (pending
// title, layout and prompt), the View menu's control-bar items and the key indicators.
#include "afx/FrameWnd.h"

#include "afx/ControlBar.h"
#include "afx/Menu.h"
#include "afx/String.h"
#include "afx/detail/MenuCmdUI_p.h"

namespace tlv::afx {

void MenuCmdUI::Enable(BOOL bOn)
{
    m_bEnableChanged = TRUE;
    if (!m_pMenu || m_pSubMenu)
        return; // a popup's own item is left as it is
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void MenuCmdUI::SetCheck(int nCheck)
{
    if (!m_pMenu || m_pSubMenu)
        return;
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void MenuCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void MenuCmdUI::SetText(LPCSTR lpszText)
{
    if (!m_pMenu || m_pSubMenu || !lpszText)
        return;
    UINT nState = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | nState, m_nID, lpszText);
}

} // namespace tlv::afx

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT /*nIndex*/, BOOL bSysMenu)
{
    if (bSysMenu || !pMenu)
        return;
    tlv::afx::MenuCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = pMenu->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0)
            continue; // a separator
        if (state.m_nID == UINT(-1)) {
            // A popup item takes the state of its first item's command, but is never disabled.
            state.m_pSubMenu = pMenu->GetSubMenu(int(state.m_nIndex));
            if (!state.m_pSubMenu)
                continue;
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == UINT(-1))
                continue;
            state.DoUpdate(this, FALSE);
        } else {
            // Commands from 0xF000 (system commands, the Window menu's children) are the
            // system's; they are never disabled for want of a handler.
            state.m_pSubMenu = nullptr;
            if (state.m_nID == ID_OLE_VERB_FIRST) {
                // The resource's placeholder text is never shown: with no document to fill the
                // item in, it is the disabled "Object" item.
                CString strObject;
                strObject.LoadString(AFX_IDS_OBJECT_MENUITEM);
                state.SetText(strObject.IsEmpty() ? "&Object" : static_cast<LPCSTR>(strObject));
            }
            state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // A handler may have added or removed items.
        UINT nCount = pMenu->GetMenuItemCount();
        if (nCount < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - nCount;
            while (state.m_nIndex < nCount && pMenu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID)
                state.m_nIndex++;
        }
        state.m_nIndexMax = nCount;
    }
    // In help mode every command can be picked, to read about it.
    if (CFrameWnd* pTop = GetTopLevelFrame(); pTop && pTop->m_bHelpMode) {
        for (UINT i = 0, n = pMenu->GetMenuItemCount(); i < n; ++i)
            if (UINT nID = pMenu->GetMenuItemID(int(i)); nID != 0 && nID != UINT(-1))
                pMenu->EnableMenuItem(i, MF_BYPOSITION | MF_ENABLED);
    }
}

void CFrameWnd::OnUpdateFrameMenu(HMENU /*hMenuAlt*/)
{
    // A frame's own menu stays on its bar; MDI frames switch it (CMDIFrameWnd).
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_nIdleFlags & idleMenu)
        OnUpdateFrameMenu(nullptr);
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (m_nIdleFlags & idleLayout) {
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
        UpdateWindow();
    }
    if (m_nIDTracking != m_nIDLastMessage)
        SetMessageText(m_nIDTracking);
    m_nIdleFlags = 0;
    return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    if (CControlBar* pBar = GetControlBar(pCmdUI->m_nID)) {
        pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
        return;
    }
    pCmdUI->ContinueRouting();
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (!pBar)
        return FALSE;
    ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    int nVK = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
        : pCmdUI->m_nID == ID_INDICATOR_NUM      ? VK_NUMLOCK
                                                 : VK_SCROLL;
    // The low bit of the key state is the toggle, where the system reports it.
    pCmdUI->Enable((::GetKeyState(nVK) & 1) != 0);
}

// CCmdUI: the state of one user-interface item (menu item, toolbar button, control) that
// ON_UPDATE_COMMAND_UI handlers set. This base serves a control window (m_pOther); the menu and
// control-bar variants derive from it and override the setters.
#pragma once

#include "afx/CmdTarget.h"

class CMenu;
class CWnd;

// Sent on idle to the main window and its descendants so that frames and control bars update
// their items' states; wParam TRUE asks to disable items without a handler.
#define WM_IDLEUPDATECMDUI 0x0363

class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    UINT m_nID = 0; // the command id of the item
    UINT m_nIndex = 0; // the item's index (menus, bars)
    CMenu* m_pMenu = nullptr; // the menu holding the item, if a menu item
    CMenu* m_pSubMenu = nullptr; // the popup the item opens, if any
    CMenu* m_pParentMenu = nullptr; // the menu holding m_pMenu, for popups
    CWnd* m_pOther = nullptr; // the window of the item otherwise (a control, a bar)
    UINT m_nIndexMax = 0; // number of items of the menu or bar being updated
    BOOL m_bEnableChanged = FALSE; // set by Enable: some handler gave a state
    BOOL m_bContinueRouting = FALSE; // set by ContinueRouting during one handler call

    // For a window item: enables or disables it, moving the focus on to the next control when the
    // disabled window had it.
    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate; a window item gets BM_SETCHECK.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE); // SetCheck(bOn ? 1 : 0) here
    virtual void SetText(LPCSTR lpszText); // a window item's text, only when it changes
    // Lets the next target in the routing chain give the state as well.
    void ContinueRouting();

    // Asks pTarget for the item's state through OnCmdMsg(CN_UPDATE_COMMAND_UI). When nothing
    // set a state and bDisableIfNoHndler is TRUE, the item is enabled exactly when some target
    // handles the command itself. Returns TRUE when an update handler ran.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

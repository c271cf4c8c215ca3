// CMDIFrameWnd: the main frame of a multiple-document program: it holds the MDI client window
// (the layer's "MDICLIENT") in which child frames live, routes commands to the active child first,
// switches the menu bar to the active child's menu, and arranges the children.
#pragma once

#include "afx/FrameWnd.h"

class CMDIChildWnd;

// The Window menu's commands (ID_WINDOW_ARRANGE ... in afx/AfxRes.h) lie in this range; the
// popup that holds one of them is the Window menu that lists the children.
#define AFX_IDM_WINDOW_FIRST 0xE130
#define AFX_IDM_WINDOW_LAST 0xE13F

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;

    HWND m_hWndMDIClient = nullptr;

    // Loads as CFrameWnd does and remembers the menu as the one shown without children.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    // Creates the MDI client (id AFX_IDW_PANE_FIRST) with pWindowMenu as the menu that lists the
    // children; FALSE when it cannot be made.
    virtual BOOL CreateClient(LPCREATESTRUCT lpCreateStruct, CMenu* pWindowMenu);
    // The popup of hMenuBar holding a Window-menu command (searched from the last popup), or null.
    virtual HMENU GetWindowMenuPopup(HMENU hMenuBar);

    // The active child frame (and whether it is maximized), or null.
    CMDIChildWnd* MDIGetActive(BOOL* pbMaximized = nullptr) const;
    void MDIActivate(CWnd* pWndActivate);
    void MDIMaximize(CWnd* pWnd);
    void MDIRestore(CWnd* pWnd);
    void MDINext();
    void MDICascade();
    void MDITile(int nType = 1 /* MDITILE_HORIZONTAL */);
    void MDIIconArrange();
    // Puts pFrameMenu (null: keep) on the menu bar with pWindowMenu (null: keep) listing the
    // children; returns the menu shown before.
    CMenu* MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu);

    CFrameWnd* GetActiveFrame() override;
    // The active child's document when the frame itself has no active view.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // The active child first, then the frame's accelerators, then the MDI system keys.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Window-menu child items (ids from AFX_IDM_FIRST_MDICHILD) go to DefFrameProc.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnUpdateFrameMenu(HMENU hMenuAlt) override;

    afx_msg void OnWindowNew();
    afx_msg BOOL OnMDIWindowCmd(UINT nID);
    afx_msg void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
    afx_msg void OnSize(UINT nType, int cx, int cy);

    DECLARE_MESSAGE_MAP()
};

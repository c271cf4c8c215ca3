// CMDIChildWnd: a document frame inside the main frame's MDI client: created through WM_MDICREATE,
// movable, sizable, maximizable and minimizable as the client allows; its activation makes its
// view the active view and puts its template's shared menu on the main frame's menu bar.
#pragma once

#include "afx/FrameWnd.h"

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd() = default;

    // Creates the child in the client of pParentWnd (null: the application's main window).
    // Created hidden unless dwStyle has WS_VISIBLE; shown and activated then.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName,
        DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
        CMDIFrameWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    // As CFrameWnd::LoadFrame, inside the MDI client; the menu and accelerators come from the
    // context's template when it is a CMultiDocTemplate (its shared ones), else from nIDResource.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;

    CMDIFrameWnd* GetMDIFrame() const;
    void MDIDestroy();
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();

    // -1 keeps the maximized state of the active child (a new child opens maximized when the
    // active one is).
    void ActivateFrame(int nCmdShow = -1) override;
    // The child's accelerators, sent to the main frame.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL DestroyWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The document title (":n" with several frames), and the main frame's caption.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    // The shared menu of the active document's template on activation; the main frame's default
    // menu when the last child goes.
    virtual void OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt);
    void OnUpdateFrameMenu(HMENU hMenuAlt) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    afx_msg LRESULT OnMDIActivateMessage(WPARAM wParam, LPARAM lParam);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg void OnSize(UINT nType, int cx, int cy);

    HMENU m_hMenuShared = nullptr; // the template's shared menu (not owned)

    DECLARE_MESSAGE_MAP()
};

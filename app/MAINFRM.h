// CMainFrame: the program's MDI main window with the shared menu bar, the toolbar and the status
// bar; it remembers its placement between runs in "Settings"/"WindowPos".
#pragma once

#include "afx/Afx.h"
#include "app/NEWMAIL.h"
#include "app/TOOLBOX.h"

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override = default;

    // Shows the frame the first time: at the remembered placement when there is one, with its
    // remembered show command when nCmdShow is SW_SHOWNORMAL and with nCmdShow otherwise.
    void InitialShowWindow(int nCmdShow);

    // The framework's title, with the Inbox's unread count after it.
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // The idle prompt gives way to what the mail stores' background work has to say: a long
    // sync's progress, or that a server cannot be reached.
    void GetMessageString(UINT nID, CString& rMessage) const override;

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;

    CStatusBar m_wndStatusBar;
    CToolBox m_wndToolBox;
    // The Inbox's unread count in the title and the notices of new mail; started once the
    // standard folders are open.
    CNewMailWatch m_newmail;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    // Every half second: the idle prompt shown again when the mail stores' status changed.
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnNewMailFlush(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnNewMailNotice(WPARAM wParam, LPARAM lParam);
    // Runs the framework's item updates, then writes the title of a menu-bar popup that opens to
    // the debug output ("Menu opened: <title>") in every build, so the log records what was opened.
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnOptionsCustomizeToolbar();

    DECLARE_MESSAGE_MAP()

private:
    CString m_strMailStatus; // the mail stores' status the message bar shows or would show
};

// "Settings"/"WindowPos" of the application's profile: ten numbers, "flags,showCmd,minX,minY,maxX,
// maxY,left,top,right,bottom". Reading gives FALSE for an absent entry or one with fewer than ten
// numbers; on TRUE pwp is filled with its length set.
BOOL ReadWindowPlacement(LPWINDOWPLACEMENT pwp);
void WriteWindowPlacement(LPWINDOWPLACEMENT pwp);

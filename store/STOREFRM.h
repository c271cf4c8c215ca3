// CStoreFrame, the MDI child frame of a store browser: a static splitter with the folder pane on
// the left and the contents pane on the right, dialog-style keyboard navigation between their
// controls, and the show state (normal or maximized) that the next store window opens with,
// shared by all store windows and kept across runs.
#pragma once

#include "afx/Afx.h"

// The remembered show state of a kind of browser window, kept in "Settings"/pszKey: read once
// before the first window (the current value is the default), followed by every visible frame's
// size changes (maximized or restored; minimizing changes nothing), written at exit only when it
// changed.
void ReadShowCmd(LPCSTR pszKey, int& nDefCmdShow, int& nDefCmdShowOld);
void WriteShowCmd(LPCSTR pszKey, int& nDefCmdShow, int& nDefCmdShowOld);
void FollowShowCmd(UINT nType, int& nDefCmdShow);
// A browser frame's panes: a static splitter of one row holding pLeft (a third of the client
// width) and pRight. Both panes are attempted even when the first fails; TRUE only with both.
BOOL CreateBrowserPanes(CFrameWnd& frame, CSplitterWnd& splitter, CRuntimeClass* pLeft, CRuntimeClass* pRight,
    CCreateContext* pContext);

class CStoreFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CStoreFrame)
public:
    CStoreFrame() = default;
    ~CStoreFrame() override = default;

    // Reads "Settings"/"StoreShowCmd" (default: the current value, 1). Once, before any store
    // window exists.
    static void Initialize();
    // Writes the show command back when it changed since it was read or last written. Once, at exit.
    static void Terminate();

    // -1 (the template's default) opens with the remembered show command.
    void ActivateFrame(int nCmdShow = -1) override;
    // The frame's accelerators first, then Tab and Shift+Tab between the panes' controls as in a
    // dialog.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CSplitterWnd m_wndSplitter; // 1 row, 2 columns: folder pane, contents pane
    static int m_nDefCmdShow; // SW_SHOWNORMAL or SW_SHOWMAXIMIZED
    static int m_nDefCmdShowOld; // the value last read from or written to the profile

protected:
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    BOOL m_fActivated = FALSE; // ActivateFrame has shown the frame once

    // Remembers maximized or restored while the frame is visible; minimizing changes nothing.
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // View > Columns... is always the contents pane's, whichever pane has the focus.
    afx_msg void OnViewColumns();
    // Edit > Find...: a search-results window over the selected folder.
    afx_msg void OnEditFind();
    afx_msg void OnUpdateEditFind(CCmdUI* pCmdUI);
    // While the store builds its search index, its progress in the status bar.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    BOOL m_fIndexTimer = FALSE;

    DECLARE_MESSAGE_MAP()
};

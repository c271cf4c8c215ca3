// CStatusBar: the bar of indicator panes along a frame's bottom: the message pane (id 0) that shows
// the frame's prompts, and panes with ids whose text is their string (CAP, NUM, SCRL) and which
// CCmdUI shows or blanks on idle (the key indicators follow the keyboard's toggle states).
#pragma once

#include "afx/ControlBar.h"

#include <vector>

// Pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_DISABLED 0x04000000 // the text is not shown (an indicator that is off)
#define SBPS_STRETCH 0x08000000 // the pane takes the width left over

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    BOOL Create(
        CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per id; ID_SEPARATOR (0) is the message pane (stretching, no border when it is the
    // first), any other id's pane shows the string with that id and is as wide as it. FALSE when
    // a string is missing.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    int CommandToIndex(UINT nIDFind) const; // -1 when no pane has the id
    UINT GetItemID(int nIndex) const;
    // The pane's rectangle in client coordinates.
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString& rString) const;
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    void DoPaint(CDC* pDC) override;

    // WM_SETTEXT / WM_GETTEXT: the message pane's text.
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);

protected:
    struct Pane {
        UINT nID = 0;
        UINT nStyle = 0;
        int cxText = 0; // the text's width in pixels (the pane's inside width)
        CString strText;
    };
    std::vector<Pane> m_panes;
    HFONT m_hFont = nullptr;
    int m_cxPaneGap = 2; // between panes

    int TextWidth(LPCSTR lpsz) const;

    DECLARE_MESSAGE_MAP()
};

// CTab, the tab strip of the tabbed hosts: a row of tabs above a framed page area, one tab per
// page name, picked with the mouse or the keyboard. It keeps only the names and the selection,
// tells its parent when the selection changes and says where the page area is; the hosts place
// the pages' controls there. Made from dialog templates by its window class name "Tab".
#pragma once

#include "afx/Afx.h"

class CTab : public CWnd {
    DECLARE_DYNAMIC(CTab)
public:
    CTab();
    // Empties the names and destroys the window if it still exists.
    ~CTab() override;

    // Registers the window class "Tab" (no double-clicks, arrow cursor, window-colour background)
    // whose procedure makes a CTab for every new "Tab" window; once at start-up. TRUE when the
    // class is registered.
    static BOOL RegisterControlClass();

    // Appends a tab; its index, or LB_ERRSPACE when memory runs out. Nothing is repainted: names
    // are added before the control is first shown.
    int AddString(LPCSTR lpszCaption);
    int GetCount() const { return int(m_saNames.GetSize()); }
    int GetCurSel() const { return m_iSel; }
    // Selects tab nIndex, clamped to the tabs there are; when that changes the selection, the
    // old and new tabs are repainted at once and the parent gets WM_COMMAND with code 1 (as a
    // list box's LBN_SELCHANGE) from this control. Returns the selected index.
    int SetCurSel(int nIndex);
    // out *lpRect: the client area inside the page frame, below the tab row.
    void GetPageRect(LPRECT lpRect) const;

    void AssertValid() const override;

protected:
    // The class procedure: attaches a new CTab to a "Tab" window at its first message, then hands
    // the window to the class library's procedure.
    static LRESULT CALLBACK FirstMsgOnlyWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    WNDPROC* GetSuperWndProcAddr() override;
    // Deletes an object that the class procedure made.
    void PostNcDestroy() override;

    void RecalcTabHeight();
    // out *lpRect: tab nIndex's rectangle in client coordinates (for nIndex equal to the count, an
    // empty rectangle after the last tab).
    void GetTabRect(int nIndex, LPRECT lpRect);
    void InvalidateTab(int nIndex);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    DWORD m_dwStyle = 0; // the window style, read at creation
    HFONT m_hFont = nullptr; // the captions' font; null: the DC's default
    CStringArray m_saNames; // the captions, in display order
    int m_iSel = 0; // the selected tab; 0 when there are none
    int m_cyTab = 0; // height of the tab row: font height + 4
    BOOL m_fHasFocus = FALSE;
    CBitmap* m_pbmCorners = nullptr; // the application's tab corners: left at x 0, right at x 8
    BOOL m_fCreatedByClassName = FALSE; // made by the class procedure: deleted with its window

    // Stays null: what the map does not handle goes to the system's default procedure.
    static WNDPROC m_pfnSuperWndProc;

    friend struct CTabTestAccess;
    DECLARE_MESSAGE_MAP()
};

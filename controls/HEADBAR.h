// The heading bar: a control bar of column headings above a list, whose column boundaries the user
// drags. The bar only reports a drag to its parent (track-size messages, then the new width); the
// parent stores the width and rebuilds the headings.
#pragma once

#include "afx/Afx.h"

// Sent to the parent: wParam 0 (drag starts), 1 (moves) or 2 (ends), lParam the boundary's x.
#define WM_HEADBAR_TRACKSIZE (WM_USER + 1)
// Sent to the parent when a drag ends: wParam the column, lParam its new width in pixels.
#define WM_HEADBAR_SIZECOLUMN (WM_USER + 2)

// Pane style bits.
#define HBPS_NOBORDERS 0x0100
#define HBPS_NOCAPTION 0x0400

// One heading; the pane array of the bar holds these, zero-filled.
struct HEADINGPANE {
    UINT nID; // string resource of the caption; 0: none
    UINT nStyle; // HBPS_ bits
    int cxText; // width in pixels, never negative
    LPSTR lpszText; // the caption, owned (malloc); null when empty
};

class CHeadingBar : public CControlBar {
    DECLARE_DYNAMIC(CHeadingBar)
public:
    CHeadingBar();
    ~CHeadingBar() override;

    // Creates the bar window (dwStyle's CBRS_ bits are the bar's) with the application's heading
    // font. FALSE when the window cannot be made.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    // Replaces the headings by nIDCount panes with the captions of string resources lpIDArray
    // (null: panes without caption) and initial widths that add up to 100 pixels. FALSE when a
    // string is missing (traced; later panes stay empty) or memory ran out.
    BOOL SetHeadings(const UINT* lpIDArray, int nIDCount);
    // Replaces column nIndex's caption (null or empty: none); bUpdate repaints it. Same text: no change.
    BOOL SetColumnText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    void GetColumnText(int nIndex, CString& rString) const; // out: the caption
    // Stores a new width and repaints the bar; the same width changes nothing.
    void SetColumnWidth(int nIndex, int cxWidth);
    void GetColumnWidth(int nIndex, int& cxWidth) const; // out: the width
    // Column nIndex's rectangle in client coordinates; the last column reaches the inside right edge.
    void GetItemRect(int nIndex, LPRECT lpRect) const; // out: the rectangle
    // Sets the captions' font and the bar's height from it. Does not repaint or lay out.
    LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);

    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;
    void DoPaint(CDC* pDC) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    BOOL IsTracking() const { return m_bTracking; }

protected:
    HEADINGPANE* Pane(int nIndex) const;
    // Column rectangles by the shared geometry; cxExtra widens the last one (1 when painting).
    void ColumnRect(int nIndex, int cxExtra, LPRECT lpRect) const;
    // The column whose size handle (3 pixels either side of its right edge) holds point.
    BOOL IsOverSizeHandle(CPoint point, int* piColumn) const; // out: the column
    // The boundary's x for point during a drag: never left of the tracked column's left edge.
    int TrackX(CPoint point) const;
    void DrawHeadingText(CDC* pDC, const RECT& rect, LPCSTR lpszText, UINT nStyle);
    void FreePanes();

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    HFONT m_hFont = nullptr;
    BOOL m_bTracking = FALSE;
    int m_iColumnTrack = 0;

    DECLARE_MESSAGE_MAP()
};

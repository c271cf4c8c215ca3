// CSplitterWnd (static form): a window that divides its area into a fixed grid of panes, each a
// view or other window with id AFX_IDW_PANE_FIRST + 16 * row + col, separated by bars the user
// drags to resize the panes.
#pragma once

#include "afx/AfxRes.h"
#include "afx/Wnd.h"

#include <vector>

class CView;
struct CCreateContext;
struct CRuntimeClass;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd() = default;

    // Creates the splitter window with nRows x nCols empty panes (at most 16 each); the panes are
    // then made with CreateView. FALSE when the window cannot be made.
    virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
        UINT nID = AFX_IDW_PANE_FIRST);
    // Creates the pane (row, col) as a new object of pViewClass; sizeInit gives its column's width
    // and its row's height. With a context the view joins its document; without, it joins the
    // document of the active pane and gets its initial update at once.
    virtual BOOL CreateView(
        int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const;
    // TRUE and the pane's row and column when pWnd is one of the panes.
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
    // The ideal size is what the pane gets when there is room; it never gets less than the minimum
    // except when the splitter itself is smaller.
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    // Places the panes: each column but the last at its ideal width, the last takes the rest; rows
    // the same way.
    virtual void RecalcLayout();

    // The pane that is the frame's active view, or null.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    // Activates the next (or previous) pane, wrapping around.
    virtual void ActivateNext(BOOL bPrev = FALSE);
    // The column bar (0 .. cols-2) or -1, the row bar likewise, under point.
    int HitTestColumnBar(CPoint point) const;
    int HitTestRowBar(CPoint point) const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();

    int m_cxSplitter = 6; // the width of a bar between columns
    int m_cySplitter = 6;

protected:
    struct RowColInfo {
        int nMinSize = 0;
        int nIdealSize = 0;
        int nCurSize = 0;
    };
    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<RowColInfo> m_colInfo;
    std::vector<RowColInfo> m_rowInfo;
    int m_nTrackCol = -1; // the column bar being dragged
    int m_nTrackRow = -1;
    int m_nTrackOffset = 0; // where in the bar the drag started

    DECLARE_MESSAGE_MAP()
};

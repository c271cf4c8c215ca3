// CSplitterWnd (static): the pane grid and its ids, view creation in a pane, the layout of panes
// and bars, dragging a bar with the size cursor, and moving the active pane.
#include "afx/SplitterWnd.h"

#include "afx/CreateContext.h"
#include "afx/DC.h"
#include "afx/Diagnostics.h"
#include "afx/Document.h"
#include "afx/FrameWnd.h"
#include "afx/View.h"

#include <algorithm>

// Divides a window into a grid of panes and lets the user drag the bars between them. CreateStatic
// must come first, since it sizes the row and column tables the other methods index. CreateView,
// the Set...Info methods and bar drags write ideal sizes; RecalcLayout turns these into current
// sizes and moves the panes, and hit testing, painting and dragging then read the current sizes.
// Panes are not kept in a list but looked up by child-window id, so a cell may be empty.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

namespace {
// The limit matches the factor 16 in the pane ids: a column 16 in row 0 would get the same id as
// column 0 in row 1. IdFromRowCol and IsChildPane depend on the same number.
constexpr int kMaxPanes = 16;
} // namespace

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    ASSERT(pParentWnd && nRows >= 1 && nRows <= kMaxPanes && nCols >= 1 && nCols <= kMaxPanes);
    if (!pParentWnd || nRows < 1 || nRows > kMaxPanes || nCols < 1 || nCols > kMaxPanes)
        return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    // The tables are filled before the window is created, because creation can already bring a
    // WM_SIZE and with it a layout. Assigning also clears sizes left from an earlier call.
    m_rowInfo.assign(size_t(nRows), RowColInfo {});
    m_colInfo.assign(size_t(nCols), RowColInfo {});
    LPCSTR lpszClass = AfxRegisterWndClass(
        CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(UINT_PTR(COLOR_BTNFACE + 1)));
    CRect rect;
    pParentWnd->GetClientRect(&rect);
    // The panes hold controls the frame's dialog navigation walks into.
    return CreateEx(
        WS_EX_CONTROLPARENT, lpszClass, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rect, pParentWnd, nID);
}

int CSplitterWnd::IdFromRowCol(int row, int col) const
{
    ASSERT(row >= 0 && row < m_nRows && col >= 0 && col < m_nCols);
    // Row 2, column 3 gives the first pane id plus 35; IsChildPane reverses it with 35 / 16 = 2
    // and 35 % 16 = 3.
    return AFX_IDW_PANE_FIRST + row * 16 + col;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    HWND hWnd = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    // Only a window with a permanent CWnd object counts as a pane; a bare child window with the
    // right id gives null.
    return hWnd ? CWnd::FromHandlePermanent(hWnd) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const
{
    // Only direct children qualify, so a control inside a pane is not itself a pane.
    if (!pWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    int nID = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    int row = nID / 16;
    int col = nID % 16;
    // The test for a negative nID is needed on its own: -1 gives row 0 and column -1, which both
    // pass the upper limits. On FALSE the output values are left untouched.
    if (nID < 0 || row >= m_nRows || col >= m_nCols)
        return FALSE;
    if (pRow)
        *pRow = row;
    if (pCol)
        *pCol = col;
    return TRUE;
}

BOOL CSplitterWnd::CreateView(
    int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    if (GetPane(row, col)) {
        TRACE("Error: CreateView - pane already exists for row %d, col %d\n", row, col);
        return FALSE;
    }
    // Sizes belong to the whole column and row, so the pane created last decides: width 200 for
    // (0, 0) and then 150 for (1, 0) leaves column 0 at 150.
    m_colInfo[size_t(col)].nIdealSize = sizeInit.cx;
    m_rowInfo[size_t(row)].nIdealSize = sizeInit.cy;

    BOOL bSendInitialUpdate = FALSE;
    // This context lives only until the method returns, so the new window can use the pointer
    // during its creation but must not keep it.
    CCreateContext contextT;
    if (!pContext) {
        // Without a context the new pane shows the document of the active pane.
        CWnd* pOldView = GetActivePane();
        if (pOldView && pOldView->IsKindOf(RUNTIME_CLASS(CView))) {
            contextT.m_pLastView = static_cast<CView*>(pOldView);
            contextT.m_pCurrentDoc = contextT.m_pLastView->GetDocument();
            if (contextT.m_pCurrentDoc)
                contextT.m_pNewDocTemplate = contextT.m_pCurrentDoc->GetDocTemplate();
        }
        pContext = &contextT;
        bSendInitialUpdate = TRUE;
    }

    CObject* pObject = pViewClass ? pViewClass->CreateObject() : nullptr;
    // The factory returns a CObject, so the cast turns away classes that are not windows; such an
    // object is deleted below, and deleting null does nothing.
    auto* pWnd = dynamic_cast<CWnd*>(pObject);
    if (!pWnd) {
        TRACE("Error: CreateView - dynamic create of the view failed\n");
        delete pObject;
        return FALSE;
    }
    CRect rect(CPoint(0, 0), CSize(sizeInit));
    if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, rect, this,
            UINT(IdFromRowCol(row, col)), pContext)) {
        TRACE("Warning: couldn't create the view in a splitter pane\n");
        if (!pWnd->m_hWnd)
            delete pWnd;
        return FALSE;
    }
    if (bSendInitialUpdate)
        pWnd->SendMessage(WM_INITIALUPDATE);
    // The pane was created at the top left corner with its requested size; this moves it into its
    // cell and fits it to the room there is.
    RecalcLayout();
    return TRUE;
}

namespace {

// A row's or column's ideal and minimum sizes as set, negative ones taken as 0.
template<typename Info> void SetSizes(Info& info, int ideal, int min)
{
    info.nIdealSize = std::max(0, ideal);
    info.nMinSize = std::max(0, min);
}

template<typename Info> void GetSizes(const Info& info, int& cur, int& min)
{
    cur = info.nCurSize;
    min = info.nMinSize;
}

} // namespace

// Only stores the sizes; the panes do not move until the next RecalcLayout.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    SetSizes(m_colInfo[size_t(col)], cxIdeal, cxMin);
}

// Reports the width from the last layout, not the ideal one, so a value just given to
// SetColumnInfo does not show here until RecalcLayout has run.
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    GetSizes(m_colInfo[size_t(col)], cxCur, cxMin);
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    SetSizes(m_rowInfo[size_t(row)], cyIdeal, cyMin);
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    GetSizes(m_rowInfo[size_t(row)], cyCur, cyMin);
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || m_nRows == 0 || m_nCols == 0)
        return;
    CRect rectClient;
    GetClientRect(&rectClient);
    // Along each axis every pane but the last gets its ideal size (at least its minimum) while
    // there is room; the last gets the rest.
    auto layout = [](std::vector<RowColInfo>& info, int cxTotal, int cxBar) {
        int left = cxTotal;
        for (size_t i = 0; i < info.size(); ++i) {
            int cx;
            if (i + 1 == info.size()) {
                cx = left;
            } else {
                cx = std::max(info[i].nIdealSize, info[i].nMinSize);
                // Room for the bar after this pane is set aside first. With 300 pixels, 6-pixel
                // bars and ideals of 100 and 250 before a last column, the widths become 100, then
                // min(250, 194 - 6) = 188, then 0, which with two bars makes 300.
                cx = std::min(cx, std::max(0, left - cxBar));
                left -= cxBar;
            }
            cx = std::max(0, cx);
            // The ideal size stays as it was, so a pane squeezed in a small window grows back when
            // the window does.
            info[i].nCurSize = cx;
            left = std::max(0, left - cx);
        }
    };
    layout(m_colInfo, rectClient.Width(), m_cxSplitter);
    layout(m_rowInfo, rectClient.Height(), m_cySplitter);
    int y = 0;
    for (int row = 0; row < m_nRows; ++row) {
        int x = 0;
        for (int col = 0; col < m_nCols; ++col) {
            if (CWnd* pPane = GetPane(row, col))
                pPane->MoveWindow(
                    x, y, m_colInfo[size_t(col)].nCurSize, m_rowInfo[size_t(row)].nCurSize, TRUE);
            // The position advances past an empty cell too, so the panes after it keep their
            // places.
            x += m_colInfo[size_t(col)].nCurSize + m_cxSplitter;
        }
        y += m_rowInfo[size_t(row)].nCurSize + m_cySplitter;
    }
    Invalidate();
}

// Takes client coordinates. A first column 100 wide with a 6-pixel bar is hit from x = 100 to 105;
// x = 106 belongs to the next pane. No bar follows the last column, so a single column always
// gives -1.
int CSplitterWnd::HitTestColumnBar(CPoint point) const
{
    int x = 0;
    for (int col = 0; col + 1 < m_nCols; ++col) {
        x += m_colInfo[size_t(col)].nCurSize;
        if (point.x >= x && point.x < x + m_cxSplitter)
            return col;
        x += m_cxSplitter;
    }
    return -1;
}

int CSplitterWnd::HitTestRowBar(CPoint point) const
{
    int y = 0;
    for (int row = 0; row + 1 < m_nRows; ++row) {
        y += m_rowInfo[size_t(row)].nCurSize;
        if (point.y >= y && point.y < y + m_cySplitter)
            return row;
        y += m_cySplitter;
    }
    return -1;
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CSplitterWnd::OnEraseBkgnd(CDC*)
{
    return TRUE; // OnPaint fills the bars; the panes cover the rest
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect rectClient;
    GetClientRect(&rectClient);
    COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE);
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    COLORREF clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Each bar is a raised strip: highlight on its left (top), shadow on its right (bottom).
    int x = 0;
    for (int col = 0; col + 1 < m_nCols; ++col) {
        x += m_colInfo[size_t(col)].nCurSize;
        dc.FillSolidRect(x, 0, m_cxSplitter, rectClient.Height(), clrFace);
        dc.FillSolidRect(x, 0, 1, rectClient.Height(), clrHilite);
        dc.FillSolidRect(x + m_cxSplitter - 1, 0, 1, rectClient.Height(), clrShadow);
        x += m_cxSplitter;
    }
    int y = 0;
    // Row bars are painted after the column bars and so lie on top where the two cross.
    for (int row = 0; row + 1 < m_nRows; ++row) {
        y += m_rowInfo[size_t(row)].nCurSize;
        dc.FillSolidRect(0, y, rectClient.Width(), m_cySplitter, clrFace);
        dc.FillSolidRect(0, y, rectClient.Width(), 1, clrHilite);
        dc.FillSolidRect(0, y + m_cySplitter - 1, rectClient.Width(), 1, clrShadow);
        y += m_cySplitter;
    }
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Limited to the splitter's own client area, since panes pass their WM_SETCURSOR up to the
    // parent with themselves as pWnd.
    if (pWnd == this && nHitTest == HTCLIENT) {
        POINT pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (m_nTrackCol >= 0 || HitTestColumnBar(pt) >= 0) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        if (m_nTrackRow >= 0 || HitTestRowBar(pt) >= 0) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    m_nTrackCol = HitTestColumnBar(point);
    // One bar is dragged at a time; where two cross, the column bar wins.
    m_nTrackRow = m_nTrackCol >= 0 ? -1 : HitTestRowBar(point);
    if (m_nTrackCol < 0 && m_nTrackRow < 0)
        return;
    // Where in the bar the mouse went down, so that the bar does not jump under it.
    int start = 0;
    if (m_nTrackCol >= 0) {
        for (int col = 0; col < m_nTrackCol; ++col)
            start += m_colInfo[size_t(col)].nCurSize + m_cxSplitter;
        // For a first column 100 wide, a press at x = 103 gives offset 3; a move to x = 153 then
        // makes the column 153 - 3 - 0 = 150 wide.
        m_nTrackOffset = point.x - (start + m_colInfo[size_t(m_nTrackCol)].nCurSize);
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    } else {
        for (int row = 0; row < m_nTrackRow; ++row)
            start += m_rowInfo[size_t(row)].nCurSize + m_cySplitter;
        m_nTrackOffset = point.y - (start + m_rowInfo[size_t(m_nTrackRow)].nCurSize);
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
    }
    // With the capture, mouse moves keep coming here while the pointer is over a pane or outside
    // the window.
    SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_nTrackCol >= 0) {
        int start = 0;
        for (int col = 0; col < m_nTrackCol; ++col)
            start += m_colInfo[size_t(col)].nCurSize + m_cxSplitter;
        int cx = point.x - m_nTrackOffset - start;
        cx = std::max(cx, m_colInfo[size_t(m_nTrackCol)].nMinSize);
        // Only the pane before the bar changes its ideal size. There is no upper limit here,
        // because RecalcLayout cuts the current size to the room available.
        m_colInfo[size_t(m_nTrackCol)].nIdealSize = std::max(0, cx);
        RecalcLayout();
        // Paints at once instead of waiting for the queue to empty, so the bar keeps up with the
        // mouse.
        UpdateWindow();
    } else if (m_nTrackRow >= 0) {
        int start = 0;
        for (int row = 0; row < m_nTrackRow; ++row)
            start += m_rowInfo[size_t(row)].nCurSize + m_cySplitter;
        int cy = point.y - m_nTrackOffset - start;
        cy = std::max(cy, m_rowInfo[size_t(m_nTrackRow)].nMinSize);
        m_rowInfo[size_t(m_nTrackRow)].nIdealSize = std::max(0, cy);
        RecalcLayout();
        UpdateWindow();
    }
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nTrackCol < 0 && m_nTrackRow < 0)
        return;
    // Applies the final position while the tracked index is still set; after the reset the call
    // would do nothing.
    OnMouseMove(nFlags, point);
    m_nTrackCol = m_nTrackRow = -1;
    ReleaseCapture();
}

void CSplitterWnd::OnCancelMode()
{
    // A cancelled drag leaves the bar where the last mouse move put it.
    if (m_nTrackCol >= 0 || m_nTrackRow >= 0) {
        m_nTrackCol = m_nTrackRow = -1;
        ReleaseCapture();
    }
    CWnd::OnCancelMode();
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CWnd* pView = nullptr;
    if (CFrameWnd* pFrame = GetParentFrame())
        pView = pFrame->GetActiveView();
    // The focus window is the fallback for panes that are not views. Either candidate must be a
    // direct child of this splitter, so focus on a control within a pane gives null.
    if (!pView)
        pView = CWnd::GetFocus();
    if (pView && !IsChildPane(pView, pRow, pCol))
        pView = nullptr;
    return pView;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    // A given pWnd takes precedence, and row and col are then not used.
    CWnd* pPane = pWnd ? pWnd : GetPane(row, col);
    if (!pPane)
        return;
    CFrameWnd* pFrame = GetParentFrame();
    // A view is activated through the frame so that the frame's active view follows, which
    // GetActivePane asks for first.
    if (pFrame && pPane->IsKindOf(RUNTIME_CLASS(CView)))
        pFrame->SetActiveView(static_cast<CView*>(pPane));
    else
        pPane->SetFocus();
}

void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    int row = 0;
    int col = 0;
    if (!GetActivePane(&row, &col))
        return;
    int nPanes = m_nRows * m_nCols;
    int index = row * m_nCols + col;
    for (int step = 1; step < nPanes; ++step) {
        // Adding nPanes keeps the backward index from going negative: in a 2 x 2 grid, going back
        // from 0 gives (0 + 4 - 1) % 4 = 3. Empty cells are skipped, and the loop ends before
        // returning to the starting pane.
        int next = (index + (bPrev ? nPanes - step : step)) % nPanes;
        if (GetPane(next / m_nCols, next % m_nCols)) {
            SetActivePane(next / m_nCols, next % m_nCols);
            return;
        }
    }
}

// CHeadingBar: the panes of the column headings, their geometry and painting, and the drag of a
// column boundary reported to the parent.
#include "controls/HEADBAR.h"

#include "app/heron.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Lays headings side by side by summing pane widths, so painting, invalidation and hit testing all
// take their rectangles from ColumnRect. The panes live in the control bar's raw element array,
// while their captions are separate heap strings that must be freed before that array goes. A font
// must be set before painting or measuring, which Create does as soon as the window exists. A drag
// runs from button down through mouse moves to button up, sharing m_bTracking and m_iColumnTrack,
// and changes no pane itself: the parent is told the positions and the final width.
IMPLEMENT_DYNAMIC(CHeadingBar, CControlBar)

BEGIN_MESSAGE_MAP(CHeadingBar, CControlBar)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {
// Half the width of a size handle around a column's right edge.
constexpr int kHandle = 3;
} // namespace

CHeadingBar::CHeadingBar()
{
    // CControlBar starts with borders of its own; zeroing them lets column 0 begin at the inside
    // left edge.
    m_cxLeftBorder = 0;
    // The last column stretches to the bar's edge, its shadow line one pixel beyond it.
    m_cxRightBorder = 0;
    m_cyTopBorder = 0;
    m_cyBottomBorder = 0;
}

CHeadingBar::~CHeadingBar()
{
    // The base class releases the element array but knows nothing of the captions its elements
    // point to.
    FreePanes();
}

void CHeadingBar::FreePanes()
{
    for (int i = 0; i < m_nCount; ++i) {
        std::free(Pane(i)->lpszText);
        Pane(i)->lpszText = nullptr;
    }
    // Asking for zero elements releases the array and sets m_nCount to 0, so a second call finds
    // nothing to free.
    AllocElements(0, sizeof(HEADINGPANE));
}

// The pointer leads into the element array and is stale once SetHeadings or FreePanes reallocates
// it.
HEADINGPANE* CHeadingBar::Pane(int nIndex) const
{
    ASSERT(nIndex >= 0 && nIndex < m_nCount);
    return static_cast<HEADINGPANE*>(m_pData) + nIndex;
}

BOOL CHeadingBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    if (!CreateBar(pParentWnd, dwStyle, nID))
        return FALSE;
    // DoPaint asserts a font, and the bar's height comes from it, so it is set before the bar is
    // used.
    OnSetFont(reinterpret_cast<WPARAM>(static_cast<HFONT>(*theApp.GetHeadingFont())), 0);
    return TRUE;
}

LRESULT CHeadingBar::OnSetFont(WPARAM wParam, LPARAM)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    ASSERT(m_hFont != nullptr);
    HDC hdc = ::GetDC(nullptr);
    HGDIOBJ hOld = ::SelectObject(hdc, m_hFont);
    TEXTMETRIC tm {};
    VERIFY(::GetTextMetrics(hdc, &tm));
    ::SelectObject(hdc, hOld);
    ::ReleaseDC(nullptr, hdc);
    // CalcInsideRect shrinks an empty rectangle to a negative height, so subtracting that height
    // adds the borders. With a 16 pixel font, 3 of internal leading and 2 of borders, the height
    // is 13 + 3 + 2 = 18.
    CRect rcBorder(0, 0, 0, 0);
    CalcInsideRect(rcBorder, TRUE);
    ASSERT(m_sizeFixedLayout.cx == AFX_CONTROLBAR_STRETCH);
    m_sizeFixedLayout.cy = (tm.tmHeight - tm.tmInternalLeading) + 3 - rcBorder.Height();
    return 0;
}

BOOL CHeadingBar::SetHeadings(const UINT* lpIDArray, int nIDCount)
{
    ASSERT(nIDCount >= 1);
    FreePanes();
    if (!AllocElements(nIDCount, sizeof(HEADINGPANE)))
        return FALSE;
    // Without ids the panes stay zero-filled: no caption and width 0 until SetColumnWidth is
    // called.
    if (!lpIDArray)
        return TRUE;
    ASSERT(m_hFont != nullptr);
    for (int i = 0; i < nIDCount; ++i) {
        HEADINGPANE* pPane = Pane(i);
        // The last pane takes the remainder of the division: three panes get 33, 33 and 34.
        pPane->cxText = 100 / nIDCount + (i == nIDCount - 1 ? 100 % nIDCount : 0);
        pPane->nID = lpIDArray[i];
        if (pPane->nID == 0)
            continue;
        CString strText;
        if (!strText.LoadString(pPane->nID)) {
            TRACE("Warning: failed to load indicator string 0x%04X\n", pPane->nID);
            return FALSE;
        }
        if (!SetColumnText(i, strText, FALSE))
            return FALSE;
    }
    return TRUE;
}

// The pane keeps its own copy of the text. The old caption is freed first, so a failed allocation
// returns FALSE and leaves the column without one.
BOOL CHeadingBar::SetColumnText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    HEADINGPANE* pPane = Pane(nIndex);
    if (pPane->lpszText) {
        if (lpszNewText && std::strcmp(pPane->lpszText, lpszNewText) == 0)
            return TRUE;
        std::free(pPane->lpszText);
        pPane->lpszText = nullptr;
    }
    BOOL bResult = TRUE;
    if (lpszNewText && *lpszNewText) {
        const size_t cb = std::strlen(lpszNewText) + 1;
        pPane->lpszText = static_cast<LPSTR>(std::malloc(cb));
        if (pPane->lpszText)
            std::memcpy(pPane->lpszText, lpszNewText, cb);
        else
            bResult = FALSE;
    }
    if (bUpdate && m_hWnd) {
        CRect rect;
        GetItemRect(nIndex, &rect);
        // The border lines do not depend on the caption, so the outermost pixels are left out of
        // the repaint.
        rect.DeflateRect(1, 1);
        InvalidateRect(&rect, TRUE);
    }
    return bResult;
}

void CHeadingBar::GetColumnText(int nIndex, CString& rString) const
{
    const HEADINGPANE* pPane = Pane(nIndex);
    rString = pPane->lpszText ? pPane->lpszText : "";
}

void CHeadingBar::SetColumnWidth(int nIndex, int cxWidth)
{
    HEADINGPANE* pPane = Pane(nIndex);
    ASSERT(cxWidth >= 0);
    if (pPane->cxText == cxWidth)
        return;
    pPane->cxText = cxWidth;
    // A new width shifts the columns to its right as well, so the whole bar is repainted.
    if (m_hWnd)
        Invalidate(TRUE);
}

void CHeadingBar::GetColumnWidth(int nIndex, int& cxWidth) const
{
    cxWidth = Pane(nIndex)->cxText;
}

// The last column's own cxText is ignored here. With widths 50, 70 and 80 in an inside area from 0
// to 300, column 1 is 50 to 120 and column 2 is 120 to 300, or 301 with cxExtra 1.
void CHeadingBar::ColumnRect(int nIndex, int cxExtra, LPRECT lpRect) const
{
    ASSERT(nIndex >= 0 && nIndex < m_nCount);
    CRect rect;
    GetClientRect(&rect);
    CalcInsideRect(rect, TRUE);
    const int xMax = rect.right;
    int xLeft = rect.left;
    for (int i = 0; i < nIndex; ++i)
        xLeft += Pane(i)->cxText;
    lpRect->left = xLeft;
    lpRect->top = rect.top;
    lpRect->bottom = rect.bottom;
    lpRect->right = nIndex == m_nCount - 1 ? xMax + cxExtra : xLeft + Pane(nIndex)->cxText;
}

void CHeadingBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    ColumnRect(nIndex, 0, lpRect);
}

void CHeadingBar::DoPaint(CDC* pDC)
{
    CControlBar::DoPaint(pDC);
    ASSERT(m_hFont != nullptr);
    HGDIOBJ hOld = ::SelectObject(pDC->m_hDC, m_hFont);
    for (int i = 0; i < m_nCount; ++i) {
        CRect rect;
        ColumnRect(i, 1, &rect);
        if (pDC->RectVisible(&rect))
            DrawHeadingText(pDC, rect, Pane(i)->lpszText, Pane(i)->nStyle);
    }
    ::SelectObject(pDC->m_hDC, hOld);
}

void CHeadingBar::DrawHeadingText(CDC* pDC, const RECT& rect, LPCSTR lpszText, UINT nStyle)
{
    HDC hdc = pDC->m_hDC;
    ::SetBkMode(hdc, TRANSPARENT);
    ::SetTextColor(hdc, ::GetSysColor(COLOR_BTNTEXT));
    ::SetBkColor(hdc, ::GetSysColor(COLOR_BTNFACE));
    const int cx = rect.right - rect.left;
    const int cy = rect.bottom - rect.top;
    if (!(nStyle & HBPS_NOBORDERS)) {
        HBRUSH hbrHilite = ::GetSysColorBrush(COLOR_BTNHIGHLIGHT);
        // This brush is created here and must be deleted after it is deselected; the highlight
        // brush belongs to the system and must not be.
        HBRUSH hbrShadow = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOWFRAME));
        HGDIOBJ hOld = ::SelectObject(hdc, hbrHilite);
        ::PatBlt(hdc, rect.left, rect.top, cx - 1, 1, PATCOPY);
        ::PatBlt(hdc, rect.left, rect.top, 1, cy, PATCOPY);
        ::SelectObject(hdc, hbrShadow);
        ::PatBlt(hdc, rect.right - 1, rect.top, 1, cy, PATCOPY);
        ::SelectObject(hdc, hOld);
        ::DeleteObject(hbrShadow);
    }
    if (lpszText && !(nStyle & HBPS_NOCAPTION)) {
        // Text hangs from the pane's bottom edge, so if the font cell is taller than the pane, the
        // clipping takes its top, where the internal leading lies.
        RECT rcText { rect.left + 2, rect.top + 1, rect.right - 2, rect.bottom };
        UINT nOldAlign = ::SetTextAlign(hdc, TA_BOTTOM | TA_LEFT);
        ::ExtTextOut(hdc, rcText.left, rcText.bottom, ETO_CLIPPED, &rcText, lpszText,
            UINT(std::strlen(lpszText)), nullptr);
        ::SetTextAlign(hdc, nOldAlign);
    }
}

void CHeadingBar::OnUpdateCmdUI(CFrameWnd*, BOOL) { }

// The last column has no handle, as its edge is the bar's. PtInRect leaves out the right side, so
// an edge at 120 answers to x 117 to 122. Where handles overlap, the leftmost column wins.
BOOL CHeadingBar::IsOverSizeHandle(CPoint point, int* piColumn) const
{
    for (int i = 0; i < m_nCount - 1; ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        CRect rcHandle(rect.right - kHandle, rect.top, rect.right + kHandle, rect.bottom);
        if (rcHandle.PtInRect(point)) {
            *piColumn = i;
            return TRUE;
        }
    }
    return FALSE;
}

int CHeadingBar::TrackX(CPoint point) const
{
    CRect rect;
    GetItemRect(m_iColumnTrack, &rect);
    // This clamp keeps the width sent by OnLButtonUp from going below 0.
    return std::max<int>(point.x, rect.left);
}

void CHeadingBar::OnLButtonDown(UINT, CPoint point)
{
    int iColumn = 0;
    if (!IsOverSizeHandle(point, &iColumn))
        return;
    m_bTracking = TRUE;
    // TrackX reads this index, so it must be set before the first message.
    m_iColumnTrack = iColumn;
    CWnd* pParent = GetParent();
    pParent->SendMessage(WM_HEADBAR_TRACKSIZE, 0, TrackX(point));
    CRect rcClip;
    GetClientRect(&rcClip);
    // The drag stops short of the right edge by a vertical scroll bar's width plus 2 pixels.
    rcClip.right -= ::GetSystemMetrics(SM_CXVSCROLL) + 2;
    ClientToScreen(&rcClip);
    ::ClipCursor(&rcClip);
    // With the capture, moves and the button release arrive here even when the pointer is outside
    // the bar.
    SetCapture();
}

void CHeadingBar::OnMouseMove(UINT, CPoint point)
{
    int iColumn = 0;
    if (m_bTracking || IsOverSizeHandle(point, &iColumn))
        ::SetCursor(theApp.m_hcurSizeColumn);
    else
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    if (m_bTracking)
        GetParent()->SendMessage(WM_HEADBAR_TRACKSIZE, 1, TrackX(point));
}

void CHeadingBar::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    m_bTracking = FALSE;
    // Position and rectangle are taken before the parent is told, because it may rebuild the panes
    // in response. A column starting at 50 and released at 140 reports width 90.
    const int x = TrackX(point);
    CRect rect;
    GetItemRect(m_iColumnTrack, &rect);
    CWnd* pParent = GetParent();
    pParent->SendMessage(WM_HEADBAR_TRACKSIZE, 2, x);
    pParent->SendMessage(WM_HEADBAR_SIZECOLUMN, WPARAM(m_iColumnTrack), x - rect.left);
    ReleaseCapture();
    ::ClipCursor(nullptr);
}

BOOL CHeadingBar::OnSetCursor(CWnd* pWnd, UINT, UINT)
{
    // TRUE stops the default handling from restoring the class cursor over the one OnMouseMove
    // chose.
    if (pWnd == this && !m_bTracking)
        return TRUE;
    return BOOL(Default());
}

void CHeadingBar::AssertValid() const
{
    CControlBar::AssertValid();
}

void CHeadingBar::Dump(CDumpContext& dc) const
{
    CControlBar::Dump(dc);
    dc << "\nm_hFont = " << static_cast<const void*>(m_hFont);
    if (dc.GetDepth() > 0) {
        for (int i = 0; i < m_nCount; ++i) {
            const HEADINGPANE* pPane = Pane(i);
            dc << "\nheading " << i << ": nID = " << pPane->nID << ", nStyle = " << pPane->nStyle
               << ", cxText = " << pPane->cxText
               << ", lpszText = " << (pPane->lpszText ? pPane->lpszText : "");
        }
    }
}

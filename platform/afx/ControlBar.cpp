// CControlBar: the pane array, borders and fixed layout, WM_SIZEPARENT layout, border painting,
// and the idle update of the bar's items.
#include "afx/ControlBar.h"

#include "afx/DC.h"
#include "afx/FrameWnd.h"

#include <algorithm>
#include <cstdlib>

// Gives bars along a frame's sides their shared behaviour: pane storage, creation, layout,
// painting and idle updates. The parent's layout reaches each bar as WM_SIZEPARENT; OnSizeParent
// asks CalcFixedLayout for a size, takes that strip from the shared rectangle and leaves the rest
// for the next bar. Painting runs from OnPaint to the virtual DoPaint, whose border lines take up
// the space that CalcInsideRect removes. m_dwStyle steers layout, insets and painting alike, so
// the bits must agree with what the bar is meant to show.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {
// The width of a CBRS_BORDER_ line pair (a shadow and a highlight line).
constexpr int kBorderLine = 2;
} // namespace

// Pane elements are freed as raw memory and no destructors run, so a derived class must first
// release whatever its elements own.
CControlBar::~CControlBar()
{
    std::free(m_pData);
}

BOOL CControlBar::AllocElements(int nElements, int cbElement)
{
    std::free(m_pData);
    m_pData = nullptr;
    // Count and pointer are cleared together before any early return, so a failed call leaves an
    // empty array, not a stale count.
    m_nCount = 0;
    // Zero elements is a valid way to empty the array and gives TRUE; a negative count, or a
    // positive count with no element size, gives FALSE.
    if (nElements <= 0 || cbElement <= 0)
        return nElements == 0;
    m_pData = std::calloc(size_t(nElements), size_t(cbElement));
    if (!m_pData)
        return FALSE;
    m_nCount = nElements;
    return TRUE;
}

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The low 16 bits are bar styles, the rest window styles: WS_VISIBLE | CBRS_TOP stores 0x2800
    // here and leaves WS_VISIBLE for the window. Set before creation so that messages sent
    // meanwhile already see it.
    m_dwStyle = dwStyle & CBRS_ALL;
    AfxEnsureWndClasses();
    DWORD dwWndStyle = (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPSIBLINGS;
    // The empty rectangle is enough, since OnSizeParent places the bar later.
    return CWnd::Create(AFX_WNDCONTROLBAR, nullptr, dwWndStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// With a fixed layout of 200 x 28, a stretched horizontal bar asks for 32767 x 28 and a stretched
// vertical one for 200 x 32767.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size;
    size.cx = bStretch && bHorz ? AFX_CONTROLBAR_STRETCH : m_sizeFixedLayout.cx;
    size.cy = bStretch && !bHorz ? AFX_CONTROLBAR_STRETCH : m_sizeFixedLayout.cy;
    return size;
}

CRect CControlBar::GetInsideClientRect() const
{
    CRect rect;
    if (m_hWnd)
        GetClientRect(&rect);
    // For a 400 x 30 client area with CBRS_TOP and the default insets this gives left 6, top 1,
    // right 394, bottom 27 (2 for the line, 1 for the inset).
    CalcInsideRect(rect, TRUE);
    return rect;
}

// Nothing is clamped: a rectangle smaller than its borders comes out inverted.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    if (m_dwStyle & CBRS_BORDER_LEFT)
        rect.left += kBorderLine;
    if (m_dwStyle & CBRS_BORDER_TOP)
        rect.top += kBorderLine;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= kBorderLine;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= kBorderLine;
    if (bHorz) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    } else {
        // A vertical bar uses the insets turned by a quarter: the m_cx pair applies at its top and
        // bottom ends, the m_cy pair along its long sides.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    DWORD dwStyle = m_dwStyle;
    if (!(GetStyle() & WS_VISIBLE) || !(dwStyle & CBRS_ALIGN_ANY))
        return 0;
    // Copied before lpLayout->rect shrinks, because the bar's own place is worked out from the
    // space as it was.
    CRect rect(lpLayout->rect);
    CSize sizeAvail = rect.Size();
    BOOL bHorz = (dwStyle & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(lpLayout->bStretch, bHorz);
    // Cuts the 32767 of a stretching bar to the space left, and never below 0 when earlier bars
    // used it up.
    size.cx = std::max(0, std::min(size.cx, sizeAvail.cx));
    size.cy = std::max(0, std::min(size.cy, sizeAvail.cy));
    if (bHorz) {
        // Thicknesses add up across bars while the length keeps the largest one.
        lpLayout->sizeTotal.cy += size.cy;
        lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
        if (dwStyle & CBRS_ALIGN_TOP) {
            lpLayout->rect.top += size.cy;
        } else {
            // In a space of 0..600 a 20 high bottom bar gets 580..600 and leaves 0..580 to the
            // bars after it.
            rect.top = rect.bottom - size.cy;
            lpLayout->rect.bottom -= size.cy;
        }
    } else {
        lpLayout->sizeTotal.cx += size.cx;
        lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
        if (dwStyle & CBRS_ALIGN_LEFT) {
            lpLayout->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            lpLayout->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    CFrameWnd* pTarget = nullptr;
    // The owner is preferred when it is a frame; otherwise the parent frame serves, and with
    // neither the items keep their states.
    if (CWnd* pOwner = GetOwner(); pOwner && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        pTarget = static_cast<CFrameWnd*>(pOwner);
    if (!pTarget)
        pTarget = GetParentFrame();
    if (pTarget)
        OnUpdateCmdUI(pTarget, BOOL(wParam));
    return 0;
}

// An auto-deleting bar must have been made with new, and nothing may touch it after this call.
void CControlBar::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    // TRUE tells Windows that the background is done, so it does not erase again with the class
    // brush.
    return TRUE;
}

void CControlBar::OnPaint()
{
    // Must be constructed even if DoPaint draws nothing: BeginPaint validates the update region,
    // without which WM_PAINT would keep coming.
    CPaintDC dc(this);
    DoPaint(&dc);
}

void CControlBar::DoPaint(CDC* pDC)
{
    CRect rect;
    GetClientRect(&rect);
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    COLORREF clrHilite = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Each border is an etched line: shadow outside-top/left, highlight inside.
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, clrShadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, clrHilite);
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        // The pair fills the last two rows, 28 and 29 in a client area 30 high.
        pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, clrShadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, clrHilite);
    }
    // The side lines are drawn after the top and bottom ones and so cover them at the corners.
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), clrShadow);
        pDC->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), clrHilite);
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        pDC->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), clrShadow);
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), clrHilite);
    }
}

// CTab: the "Tab" window class, the tab row's geometry and painting, and selection by mouse and
// keyboard with the parent's notification.
#include "controls/TAB.h"

#include "app/heron.h"

#include <new>

// Draws captioned tabs above a framed area and tracks which one is selected. A window of class
// "Tab" gets its object in FirstMsgOnlyWndProc, which then routes the window's messages through
// the map below. Mouse clicks and navigation keys both end in SetCurSel, where the selection
// changes, the affected tabs repaint and the parent is told. The row height m_cyTab comes from the
// font, so OnCreate and OnSetFont compute it before painting, hit testing or GetPageRect depend on
// it. GetTabRect and OnPaint work out tab positions separately and must keep to the same widths.
IMPLEMENT_DYNAMIC(CTab, CWnd)

BEGIN_MESSAGE_MAP(CTab, CWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

WNDPROC CTab::m_pfnSuperWndProc = nullptr;

namespace {

// The corners are 8 x 8; a tab is its caption, a corner on each side and a 2-pixel gap.
constexpr int kCorner = 8;
// 18 pixels: a caption 30 wide makes a tab 48 wide. OnPaint advances by 16 and then 2 for the same
// total, so a change here needs the same change there.
constexpr int kTabExtra = 2 * kCorner + 2;

// Fills cx by cy pixels from (x, y). An empty or negative size draws nothing, which OnPaint relies
// on when the tabs are wider than the window. The brush is borrowed and stays the caller's.
void FillSolid(CDC* pDC, int x, int y, int cx, int cy, HBRUSH hbr)
{
    if (cx <= 0 || cy <= 0)
        return;
    CRect rc(x, y, x + cx, y + cy);
    pDC->FillRect(&rc, CBrush::FromHandle(hbr));
}

void HLine(CDC* pDC, int x, int y, int cx, int nIndex)
{
    FillSolid(pDC, x, y, cx, 1, ::GetSysColorBrush(nIndex));
}

void VLine(CDC* pDC, int x, int y, int cy, int nIndex)
{
    FillSolid(pDC, x, y, 1, cy, ::GetSysColorBrush(nIndex));
}

} // namespace

CTab::CTab() = default;

CTab::~CTab()
{
    m_saNames.RemoveAll();
    // The window has to go while the object is still a CTab; in the base destructor, virtual calls
    // would no longer reach this class's overrides.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTab::RegisterControlClass()
{
    WNDCLASS wc {};
    wc.style = 0;
    wc.lpfnWndProc = &CTab::FirstMsgOnlyWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = "Tab";
    if (::RegisterClass(&wc))
        return TRUE;
    // Registered before (a second start-up in one process) counts as registered.
    WNDCLASS existing {};
    return ::GetClassInfo(AfxGetInstanceHandle(), "Tab", &existing);
}

// Runs until an object is attached. On failure the message gets default handling and the window
// procedure stays in place, so the next message tries again.
LRESULT CALLBACK CTab::FirstMsgOnlyWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CTab* pTab = nullptr;
    try {
        pTab = new CTab;
    } catch (const std::bad_alloc&) {
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    } catch (CException* e) {
        e->Delete();
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    }
    if (!pTab->Attach(hWnd)) {
        delete pTab;
        return ::DefWindowProc(hWnd, message, wParam, lParam);
    }
    // Set before any message is forwarded, because PostNcDestroy reads it to decide whether the
    // object is its own to delete.
    pTab->m_fCreatedByClassName = TRUE;
    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    // The message that triggered the attachment is passed on too, so the new object does not miss
    // it.
    return ::CallWindowProc(&AfxWndProc, hWnd, message, wParam, lParam);
}

WNDPROC* CTab::GetSuperWndProcAddr()
{
    return &m_pfnSuperWndProc;
}

void CTab::PostNcDestroy()
{
    // An object constructed directly by other code is left to its owner. Nothing may touch members
    // after the delete.
    if (m_fCreatedByClassName)
        delete this;
}

// Both exception types are turned into LB_ERRSPACE, so a caller has to check for a negative result
// and need not catch these.
int CTab::AddString(LPCSTR lpszCaption)
{
    try {
        return m_saNames.Add(CString(lpszCaption));
    } catch (const std::bad_alloc&) {
        return LB_ERRSPACE;
    } catch (CMemoryException* e) {
        e->Delete();
        return LB_ERRSPACE;
    }
}

// Clamps at the top first and at zero second, so an empty strip goes from -1 to 0. With three
// tabs, 7 becomes 2 and -4 becomes 0. Choosing the tab already selected sends nothing, while a
// change made from code notifies the parent just as a click does.
int CTab::SetCurSel(int nIndex)
{
    if (nIndex >= GetCount())
        nIndex = GetCount() - 1;
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex != m_iSel) {
        // The old tab is invalidated before m_iSel moves and the new one after; UpdateWindow then
        // paints both before the parent's handler runs, which may take time to bring up a page.
        InvalidateTab(m_iSel);
        m_iSel = nIndex;
        InvalidateTab(m_iSel);
        UpdateWindow();
        if (CWnd* pParent = GetParent())
            pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 1), reinterpret_cast<LPARAM>(m_hWnd));
    }
    return m_iSel;
}

void CTab::GetPageRect(LPRECT lpRect) const
{
    CRect rc;
    GetClientRect(&rc);
    // Skips the frame line at m_cyTab, and the deflation then clears the side and bottom lines.
    // With a 200 x 100 client and m_cyTab 20, the result is (1, 22) to (199, 99).
    rc.top = m_cyTab + 1;
    rc.DeflateRect(1, 1);
    *lpRect = rc;
}

void CTab::RecalcTabHeight()
{
    CClientDC dc(this);
    CFont* pOldFont = m_hFont ? dc.SelectObject(CFont::FromHandle(m_hFont)) : nullptr;
    TEXTMETRIC tm {};
    VERIFY(dc.GetTextMetrics(&tm));
    if (pOldFont)
        dc.SelectObject(pOldFont);
    // Captions are drawn at y 2, so the extra 4 leaves two pixels above and two below the text.
    m_cyTab = tm.tmHeight + 4;
}

// Adds up the widths of the tabs before nIndex, measured in the font that OnPaint uses. Captions
// 30 and 40 wide give 0 to 48 and 48 to 106. The bottom takes in the line at m_cyTab, since that
// line differs between selected and unselected tabs.
void CTab::GetTabRect(int nIndex, LPRECT lpRect)
{
    CWindowDC dc(this);
    CFont* pOldFont = m_hFont ? dc.SelectObject(CFont::FromHandle(m_hFont)) : nullptr;
    int x = 0;
    for (int i = 0; i < nIndex && i < GetCount(); ++i)
        x += dc.GetTextExtent(m_saNames[i]).cx + kTabExtra;
    int cx = nIndex < GetCount() ? dc.GetTextExtent(m_saNames[nIndex]).cx + kTabExtra : 0;
    if (pOldFont)
        dc.SelectObject(pOldFont);
    *lpRect = CRect(x, 0, x + cx, m_cyTab + 1);
}

void CTab::InvalidateTab(int nIndex)
{
    CRect rc;
    GetTabRect(nIndex, &rc);
    // The background must be erased: captions are drawn transparently, and DrawFocusRect inverts
    // pixels, so a second pass over old pixels would remove the focus mark instead of drawing it.
    InvalidateRect(&rc, TRUE);
}

int CTab::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_pbmCorners = theApp.GetBitmapCorners();
    m_dwStyle = GetStyle();
    // Gives the row a height from the default font, so the geometry is usable even if no
    // WM_SETFONT follows.
    RecalcTabHeight();
    return 0;
}

LRESULT CTab::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    // The handle is kept but not owned: whoever sent it must keep the font alive while this
    // control uses it.
    m_hFont = reinterpret_cast<HFONT>(wParam);
    RecalcTabHeight();
    if (LOWORD(lParam))
        Invalidate(TRUE);
    return 0;
}

BOOL CTab::OnEraseBkgnd(CDC* pDC)
{
    CRect rcClip;
    pDC->GetClipBox(&rcClip);
    CRect rcPage;
    GetPageRect(&rcPage);
    HBRUSH hbr = AfxGetApp() && AfxGetApp()->m_hbrDlgBk ? AfxGetApp()->m_hbrDlgBk
                                                        : ::GetSysColorBrush(COLOR_BTNFACE);
    int nSaved = pDC->SaveDC();
    // The page area is left out of the fill, and RestoreDC afterwards gives the DC its old
    // clipping back. Returning TRUE keeps the system from filling with the class brush.
    pDC->ExcludeClipRect(&rcPage);
    pDC->FillRect(&rcClip, CBrush::FromHandle(hbr));
    pDC->RestoreDC(nSaved);
    return TRUE;
}

void CTab::OnPaint()
{
    CPaintDC dc(this);
    CFont* pOldFont = m_hFont ? dc.SelectObject(CFont::FromHandle(m_hFont)) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    CRect rcClient;
    GetClientRect(&rcClient);
    const int cx = rcClient.Width();
    const int cy = rcClient.Height();

    // The page frame: highlight on the left, shadow at the bottom and on the right.
    VLine(&dc, 0, m_cyTab, cy - m_cyTab, COLOR_BTNHIGHLIGHT);
    HLine(&dc, 0, cy - 1, cx, COLOR_BTNSHADOW);
    VLine(&dc, cx - 1, m_cyTab, cy - m_cyTab, COLOR_BTNSHADOW);

    CDC dcCorners;
    CBitmap* pOldBitmap = nullptr;
    // The memory DC is created only if there is a bitmap to select into it; without one, the tabs
    // are drawn with their lines and captions but no corners.
    BOOL fCorners = m_pbmCorners && m_pbmCorners->GetSafeHandle() && dcCorners.CreateCompatibleDC(&dc);
    if (fCorners)
        pOldBitmap = dcCorners.SelectObject(m_pbmCorners);

    int x = 0;
    for (int i = 0; i < GetCount(); ++i) {
        const CString& strName = m_saNames[i];
        const int cxText = dc.GetTextExtent(strName).cx;
        if (fCorners)
            dc.BitBlt(x, 0, kCorner, kCorner, &dcCorners, 0, 0, SRCCOPY);
        VLine(&dc, x, kCorner, m_cyTab - kCorner, COLOR_BTNHIGHLIGHT);
        dc.ExtTextOut(x + kCorner, 2, 0, nullptr, strName, nullptr);
        if (fCorners)
            dc.BitBlt(x + cxText + kCorner, 0, kCorner, kCorner, &dcCorners, kCorner, 0, SRCCOPY);
        // For a caption 30 wide at x 0, the text spans 8 to 38, the right corner 38 to 46, the
        // shadow is at 44, the black edge at 45 and the next tab starts at 48.
        VLine(&dc, x + cxText + 14, kCorner, m_cyTab - kCorner, COLOR_BTNSHADOW);
        FillSolid(&dc, x + cxText + 15, kCorner, 1, m_cyTab - kCorner,
            static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        HLine(&dc, x + kCorner, 0, cxText, COLOR_BTNHIGHLIGHT);
        // The selected tab gets no line under its caption, which makes it look joined to the page;
        // the other tabs are closed off by one.
        if (i == m_iSel) {
            if (m_fHasFocus) {
                CRect rcFocus(CPoint(x + kCorner, 2), dc.GetTextExtent(strName));
                rcFocus.InflateRect(1, 1);
                dc.DrawFocusRect(&rcFocus);
            }
        } else {
            HLine(&dc, x, m_cyTab, cxText + 16, COLOR_BTNHIGHLIGHT);
        }
        x += cxText + 16;
        HLine(&dc, x - 2, m_cyTab, 4, COLOR_BTNHIGHLIGHT);
        x += 2;
    }
    HLine(&dc, x, m_cyTab, cx - x, COLOR_BTNHIGHLIGHT);

    // The corner bitmap is shared, and a bitmap can be selected into one DC at a time, so it must
    // be released before this DC goes.
    if (pOldBitmap)
        dcCorners.SelectObject(pOldBitmap);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}

void CTab::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    m_fHasFocus = TRUE;
    InvalidateTab(m_iSel);
}

void CTab::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    m_fHasFocus = FALSE;
    InvalidateTab(m_iSel);
}

// Keys other than the navigation keys leave nNew at the current tab and change nothing. Every key
// is still passed to the base class afterwards.
void CTab::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    int nNew = m_iSel;
    switch (nChar) {
    case VK_HOME:
        nNew = 0;
        break;
    case VK_END:
        nNew = GetCount() - 1;
        break;
    case VK_LEFT:
    case VK_UP:
        nNew = m_iSel - 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        nNew = m_iSel + 1;
        break;
    default:
        break;
    }
    // Neither end wraps round.
    if (nNew >= GetCount())
        nNew = GetCount() - 1;
    if (nNew < 0)
        nNew = 0;
    if (nNew != m_iSel)
        SetCurSel(nNew);
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

UINT CTab::OnGetDlgCode()
{
    // Without this flag a dialog would take the arrow keys to move between controls, and OnKeyDown
    // would not see them.
    return CWnd::OnGetDlgCode() | DLGC_WANTARROWS;
}

void CTab::OnLButtonDown(UINT nFlags, CPoint point)
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect rc;
        GetTabRect(i, &rc);
        if (rc.PtInRect(point)) {
            // The parent has handled the change by the time SetFocus runs, so the strip takes the
            // focus even if that handler moved it elsewhere. A click below the row hits no tab
            // rectangle.
            SetCurSel(i);
            SetFocus();
            break;
        }
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CTab::AssertValid() const
{
    CWnd::AssertValid();
    ASSERT(m_iSel == 0 || m_iSel < GetCount());
}

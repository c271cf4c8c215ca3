// The print preview window: runs the view's printing steps into a recording DC with the printer's
// metrics for the pages shown, and paints those pages scaled on sheets, with its button strip.
#include "afx/PrintPreview.h"

#include "afx/AfxRes.h"
#include "afx/Diagnostics.h"
#include "afx/ExtractSubString.h"
#include "afx/PrintDialog.h"
#include "afx/PrintInfo.h"
#include "afx/View.h"
#include "afx/WinApp.h"

#include <algorithm>
#include <iterator>

// Shows a print job on screen by driving the view's own printing calls against a preview DC made
// from the printer DC. Open starts the run and creates the window, and SetCurrentPage has
// RenderPages record the one or two pages on show. OnPaint then plays those recorded pages back,
// scaled to the rectangles SheetRects computes, so zooming, scrolling and resizing repaint without
// calling the view again. Destroying the window ends the run, gives the frame its input back and
// deletes the object.
IMPLEMENT_DYNAMIC(CPreviewView, CWnd)

BEGIN_MESSAGE_MAP(CPreviewView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnNextPage)
ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPrevPage)
ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnNumPageChange)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMIN, OnZoomIn)
ON_COMMAND(AFX_ID_PREVIEW_ZOOMOUT, OnZoomOut)
ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
END_MESSAGE_MAP()

namespace {

// The preview whose window is up, or null. Open sets it once the window exists; OnDestroy and the
// destructor clear it, but only if it still points at the object going away.
CPreviewView* g_pOpen = nullptr;

constexpr int kBarHeight = 30;
constexpr int kButtonWidth = 84;
constexpr int kGap = 12; // around and between sheets, in pixels
// Multiples of the scale at which the sheets fit the window; m_nZoom is the index into this table,
// so 0 means fit.
constexpr double kZoom[] = { 1.0, 2.0, 4.0 };
constexpr int kZoomLevels = static_cast<int>(sizeof kZoom / sizeof kZoom[0]);

struct ButtonSpec {
    UINT nID;
    const char* text;
};

// Table order is the left-to-right order on the strip, and OnPaint derives the caption's position
// from the number of entries.
constexpr ButtonSpec kButtons[] = {
    { AFX_ID_PREVIEW_PRINT, "&Print..." },
    { AFX_ID_PREVIEW_NEXT, "&Next Page" },
    { AFX_ID_PREVIEW_PREV, "Pre&v Page" },
    { AFX_ID_PREVIEW_NUMPAGE, "&Two Page" },
    { AFX_ID_PREVIEW_ZOOMIN, "Zoom &In" },
    { AFX_ID_PREVIEW_ZOOMOUT, "Zoom &Out" },
    { AFX_ID_PREVIEW_CLOSE, "&Close" },
};

} // namespace

CPreviewView* CPreviewView::GetOpenPreview()
{
    return g_pOpen;
}

// Takes over the print info, which must already hold a printer DC. On failure the view still gets
// OnEndPrinting and the result is null. On success the window owns the object and PostNcDestroy
// deletes it, so the caller must not.
CPreviewView* CPreviewView::Open(CView* pPrintView, std::unique_ptr<CPrintInfo> pInfo)
{
    ASSERT(pPrintView && pInfo && pInfo->m_pPD->m_pd.hDC);
    auto* pPreview = new CPreviewView;
    pPreview->m_pPrintView = pPrintView;
    pPreview->m_pInfo = std::move(pInfo);
    // A count other than 2 becomes 1, because the painting and scrolling code has room for two
    // sheets.
    pPreview->m_nPages = pPreview->m_pInfo->m_nNumPreviewPages == 2 ? 2 : 1;
    HDC hPreview = tlv::win::CreatePreviewDC(pPreview->m_pInfo->m_pPD->m_pd.hDC);
    if (!hPreview || !pPreview->m_dcPreview.Attach(hPreview)) {
        if (hPreview)
            ::DeleteDC(hPreview);
        pPrintView->OnEndPrinting(nullptr, pPreview->m_pInfo.get());
        delete pPreview;
        return nullptr;
    }
    pPreview->m_dcPreview.m_bPrinting = TRUE;
    // The document is started before OnBeginPrinting, so the view sets up its fonts and page count
    // against a DC that is already printing.
    pPreview->m_dcPreview.StartDoc("Preview");
    pPrintView->OnBeginPrinting(&pPreview->m_dcPreview, pPreview->m_pInfo.get());

    // Over the frame, with its size; the frame takes no input while the preview is open.
    CWnd* pFrame = pPrintView->GetTopLevelParent();
    CRect rect(60, 60, 860, 700);
    if (pFrame)
        pFrame->GetWindowRect(&rect);
    CString strTitle;
    if (pFrame)
        pFrame->GetWindowText(strTitle);
    strTitle = strTitle.IsEmpty() ? CString("Print Preview") : strTitle + " - Print Preview";
    AfxEnsureWndClasses();
    if (!pPreview->CreateEx(
            0, AFX_WND, strTitle, WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL, rect, pFrame, 0, nullptr)) {
        pPrintView->OnEndPrinting(&pPreview->m_dcPreview, pPreview->m_pInfo.get());
        pPreview->m_bEnded = TRUE;
        delete pPreview;
        return nullptr;
    }
    // The frame is remembered only if it was enabled here, so OnDestroy never enables a window
    // that something else had disabled.
    if (pFrame && pFrame->IsWindowEnabled()) {
        pPreview->m_hWndFrame = pFrame->m_hWnd;
        pFrame->EnableWindow(FALSE);
    }
    g_pOpen = pPreview;
    // Needs the window, since it sets scroll bars and buttons; it runs before ShowWindow so that
    // the first paint already has pages.
    pPreview->SetCurrentPage(pPreview->m_pInfo->m_nCurPage ? pPreview->m_pInfo->m_nCurPage : 1);
    pPreview->ShowWindow(SW_SHOW);
    pPreview->SetActiveWindow();
    return pPreview;
}

CPreviewView::~CPreviewView()
{
    if (g_pOpen == this)
        g_pOpen = nullptr;
    // The handle is detached first, so this destructor is the one that deletes the DC.
    if (HDC hPreview = m_dcPreview.Detach())
        ::DeleteDC(hPreview);
}

int CPreviewView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The button's ID travels in the menu argument, as Windows expects for child windows. It comes
    // back in WM_COMMAND for the message map and lets GetDlgItem find the button. LayoutButtons
    // sets the real positions.
    for (const ButtonSpec& b : kButtons) {
        ::CreateWindowEx(0, "Button", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, kButtonWidth, 24,
            m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(b.nID)), AfxGetInstanceHandle(), nullptr);
    }
    return 0;
}

void CPreviewView::OnDestroy()
{
    if (g_pOpen == this)
        g_pOpen = nullptr;
    // Ends the run once, while the preview DC and print info still exist for the view to use.
    if (!m_bEnded) {
        m_bEnded = TRUE;
        m_dcPreview.EndDoc();
        m_pPrintView->OnEndPrinting(&m_dcPreview, m_pInfo.get());
    }
    // The frame is enabled before this window is gone; otherwise Windows could not activate it and
    // might bring another program forward.
    if (m_hWndFrame && ::IsWindow(m_hWndFrame)) {
        ::EnableWindow(m_hWndFrame, TRUE);
        ::SetActiveWindow(m_hWndFrame);
    }
    CWnd::OnDestroy();
}

// Last call the window receives, so the object frees itself here. What is needed afterwards is
// copied to locals first, because members are gone after the delete. The print command is posted
// rather than sent, so it runs after the destruction has unwound.
void CPreviewView::PostNcDestroy()
{
    CView* pView = m_bPrintAfter && m_hWndFrame ? m_pPrintView : nullptr;
    HWND hWndView = pView ? pView->GetSafeHwnd() : nullptr;
    delete this;
    // Print from the preview: the real print loop, once the preview and its run have ended.
    if (hWndView && ::IsWindow(hWndView))
        ::PostMessage(hWndView, WM_COMMAND, ID_FILE_PRINT, 0);
}

void CPreviewView::OnClose()
{
    DestroyWindow();
}

void CPreviewView::OnPreviewClose()
{
    DestroyWindow();
}

void CPreviewView::OnPreviewPrint()
{
    // Set before DestroyWindow, which runs OnDestroy and PostNcDestroy before it returns; by then
    // the object is deleted and no member may be touched.
    m_bPrintAfter = TRUE;
    DestroyWindow();
}

// Records up to m_nPages pages starting at nFirstPage and returns false if there were none. It can
// lower m_nLastPage, which SetCurrentPage, OnNextPage and UpdateControls rely on.
bool CPreviewView::RenderPages(UINT nFirstPage)
{
    CPrintInfo* pInfo = m_pInfo.get();
    // Old recordings are dropped so that recording 0 is again the first page shown; OnPaint plays
    // pages by that index.
    tlv::win::ClearPreviewPages(m_dcPreview.m_hDC);
    m_nRendered = 0;
    for (UINT i = 0; i < m_nPages; ++i) {
        const UINT nPage = nFirstPage + i;
        if (nPage > pInfo->GetMaxPage() || nPage > m_nLastPage)
            break;
        pInfo->m_nCurPage = nPage;
        // Reset for each page, since a previous OnPrepareDC may have cleared it to end the run.
        pInfo->m_bContinuePrinting = TRUE;
        m_pPrintView->OnPrepareDC(&m_dcPreview, pInfo);
        if (!pInfo->m_bContinuePrinting) {
            // The run ends before this page: the document is one page shorter than asked.
            m_nLastPage = nPage - 1;
            break;
        }
        // The rectangle starts as the whole printable area in device pixels and is converted with
        // the mapping OnPrepareDC has just set, so this must follow that call.
        pInfo->m_rectDraw.SetRect(
            0, 0, m_dcPreview.GetDeviceCaps(HORZRES), m_dcPreview.GetDeviceCaps(VERTRES));
        m_dcPreview.DPtoLP(&pInfo->m_rectDraw);
        m_dcPreview.StartPage();
        m_pPrintView->OnPrint(&m_dcPreview, pInfo);
        m_dcPreview.EndPage();
        ++m_nRendered;
    }
    return m_nRendered > 0;
}

// Moves to nPage, re-recording the pages and refreshing everything that depends on them. If page 9
// is asked for and the view stops there, RenderPages sets m_nLastPage to 8 and the loop retries
// with 8. The loop stops at the minimum page even if nothing could be rendered.
void CPreviewView::SetCurrentPage(UINT nPage)
{
    nPage = std::max(nPage, m_pInfo->GetMinPage());
    // A page past the end falls back to the last one that exists.
    while (!RenderPages(nPage) && nPage > m_pInfo->GetMinPage())
        nPage = std::min(nPage - 1, m_nLastPage);
    m_nCurrentPage = nPage;
    // RenderPages leaves this at the last page it tried, which may be the second sheet, so it is
    // set back to the first one shown.
    m_pInfo->m_nCurPage = nPage;
    UpdateScrollBars();
    UpdateControls();
    Invalidate(TRUE);
}

// Steps by one page even with two on show, so pages 1-2 become 2-3.
void CPreviewView::OnNextPage()
{
    if (m_nCurrentPage < std::min(m_nLastPage, m_pInfo->GetMaxPage()))
        SetCurrentPage(m_nCurrentPage + 1);
}

void CPreviewView::OnPrevPage()
{
    if (m_nCurrentPage > m_pInfo->GetMinPage())
        SetCurrentPage(m_nCurrentPage - 1);
}

void CPreviewView::OnNumPageChange()
{
    m_nPages = m_nPages == 1 ? 2 : 1;
    if (CWnd* pButton = GetDlgItem(AFX_ID_PREVIEW_NUMPAGE))
        pButton->SetWindowText(m_nPages == 1 ? "&Two Page" : "&One Page");
    // Recorded again because just the pages on show are kept, and the second sheet may not have
    // been recorded yet.
    SetCurrentPage(m_nCurrentPage);
}

void CPreviewView::OnZoomIn()
{
    if (m_nZoom + 1 < kZoomLevels) {
        // The level changes first, because UpdateScrollBars measures the sheets at the new zoom.
        // The recordings are reused, only scaled differently.
        ++m_nZoom;
        UpdateScrollBars();
        UpdateControls();
        Invalidate(TRUE);
    }
}

void CPreviewView::OnZoomOut()
{
    if (m_nZoom > 0) {
        --m_nZoom;
        UpdateScrollBars();
        UpdateControls();
        Invalidate(TRUE);
    }
}

void CPreviewView::UpdateControls()
{
    auto enable = [this](UINT nID, BOOL bEnable) {
        if (CWnd* pButton = GetDlgItem(nID))
            pButton->EnableWindow(bEnable);
    };
    // The end may not be known until a page past it is tried. Next then stays enabled on the true
    // last page; pressing it lowers m_nLastPage, falls back to the same page and disables the
    // button.
    const UINT nLast = std::min(m_nLastPage, m_pInfo->GetMaxPage());
    enable(AFX_ID_PREVIEW_NEXT, m_nCurrentPage < nLast);
    enable(AFX_ID_PREVIEW_PREV, m_nCurrentPage > m_pInfo->GetMinPage());
    enable(AFX_ID_PREVIEW_ZOOMIN, m_nZoom + 1 < kZoomLevels);
    enable(AFX_ID_PREVIEW_ZOOMOUT, m_nZoom > 0);
}

void CPreviewView::LayoutButtons(int /*cx*/)
{
    int x = 4;
    for (const ButtonSpec& b : kButtons) {
        if (CWnd* pButton = GetDlgItem(b.nID))
            pButton->MoveWindow(x, 3, kButtonWidth, kBarHeight - 6);
        x += kButtonWidth + 4;
    }
}

// Fills nCount sheet rectangles in client coordinates, scroll offset included. For 8 by 10 inch
// paper, one page and an 824 by 624 area below the strip, the room inside the gaps is 800 by 600.
// That allows 100 or 60 pixels per inch; the smaller wins, giving a 480 by 600 sheet with its left
// edge at 172.
void CPreviewView::SheetRects(CRect* prc, int nCount) const
{
    CRect client;
    GetClientRect(&client);
    client.top += kBarHeight;
    // Physical paper size, not the printable area, so the sheet shows the margins; the divisors
    // are kept at 1 or more to avoid dividing by zero.
    const double inchesW = double(m_dcPreview.GetDeviceCaps(PHYSICALWIDTH))
        / std::max(1, m_dcPreview.GetDeviceCaps(LOGPIXELSX));
    const double inchesH = double(m_dcPreview.GetDeviceCaps(PHYSICALHEIGHT))
        / std::max(1, m_dcPreview.GetDeviceCaps(LOGPIXELSY));
    // Spacing follows the layout chosen, not nCount, so a lone last page in two-page mode keeps
    // the left-hand place.
    const int n = static_cast<int>(m_nPages);
    const double availW = std::max(1, (client.Width() - kGap * (n + 1)) / n);
    const double availH = std::max(1, client.Height() - 2 * kGap);
    double perInch = std::min(availW / std::max(inchesW, 0.01), availH / std::max(inchesH, 0.01));
    perInch *= kZoom[m_nZoom];
    const int w = std::max(1, int(inchesW * perInch));
    const int h = std::max(1, int(inchesH * perInch));
    const int totalW = n * w + (n + 1) * kGap;
    const int totalH = h + 2 * kGap;
    // Centred while it fits; once larger, it starts at the edge so that scrolling from 0 reaches
    // all of it.
    int x0 = client.left + std::max(0, (client.Width() - totalW) / 2) - m_xScroll;
    int y0 = client.top + std::max(0, (client.Height() - totalH) / 2) - m_yScroll;
    for (int i = 0; i < nCount; ++i)
        prc[i].SetRect(x0 + kGap + i * (w + kGap), y0 + kGap, x0 + kGap + i * (w + kGap) + w, y0 + kGap + h);
}

// Sets each range to the part of the content that does not fit. In the 8 by 10 inch example, zoom
// 2 makes the sheet 960 by 1200 and the content 984 by 1224, so the ranges are 160 and 600.
void CPreviewView::UpdateScrollBars()
{
    if (!m_hWnd)
        return;
    const int xOld = m_xScroll;
    const int yOld = m_yScroll;
    m_xScroll = m_yScroll = 0;
    CRect rc[2];
    SheetRects(rc, 2);
    CRect client;
    GetClientRect(&client);
    client.top += kBarHeight;
    const int n = static_cast<int>(m_nPages);
    const int totalW = n * rc[0].Width() + (n + 1) * kGap;
    const int totalH = rc[0].Height() + 2 * kGap;
    const int maxX = std::max(0, totalW - client.Width());
    const int maxY = std::max(0, totalH - client.Height());
    // The old position is kept as far as the new range allows; when everything fits again it
    // becomes 0.
    m_xScroll = std::clamp(xOld, 0, maxX);
    m_yScroll = std::clamp(yOld, 0, maxY);
    SetScrollRange(SB_HORZ, 0, maxX, FALSE);
    SetScrollPos(SB_HORZ, m_xScroll, TRUE);
    SetScrollRange(SB_VERT, 0, maxY, FALSE);
    SetScrollPos(SB_VERT, m_yScroll, TRUE);
}

namespace {

// Returns the new position, held between 0 and maximum. With a maximum of 600 and a page of 624,
// one page down from 0 gives 600. Codes not listed, such as the end of a scroll, leave the
// position as it is.
int ScrollTo(UINT nSBCode, UINT nPos, int current, int page, int maximum)
{
    switch (nSBCode) {
    case SB_LINEUP:
        return std::max(0, current - 20);
    case SB_LINEDOWN:
        return std::min(maximum, current + 20);
    case SB_PAGEUP:
        return std::max(0, current - page);
    case SB_PAGEDOWN:
        return std::min(maximum, current + page);
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return std::clamp(static_cast<int>(nPos), 0, maximum);
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return maximum;
    default:
        return current;
    }
}

// Moves the view's scroll position pos along the bar nBar by a scroll action; page is the extent shown.
void ScrollAxis(CWnd& view, int nBar, UINT nSBCode, UINT nPos, int& pos, int page)
{
    int nMin = 0;
    int nMax = 0;
    // The upper limit is the one UpdateScrollBars last stored in the bar, so that must have run
    // for the current size and zoom.
    view.GetScrollRange(nBar, &nMin, &nMax);
    pos = ScrollTo(nSBCode, nPos, pos, page, nMax);
    view.SetScrollPos(nBar, pos, TRUE);
    view.Invalidate(TRUE);
}

} // namespace

void CPreviewView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* /*pScrollBar*/)
{
    CRect client;
    GetClientRect(&client);
    // The button strip does not scroll, so a page is the height below it.
    ScrollAxis(*this, SB_VERT, nSBCode, nPos, m_yScroll, client.Height() - kBarHeight);
}

void CPreviewView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* /*pScrollBar*/)
{
    CRect client;
    GetClientRect(&client);
    ScrollAxis(*this, SB_HORZ, nSBCode, nPos, m_xScroll, client.Width());
}

void CPreviewView::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    LayoutButtons(cx);
    UpdateScrollBars();
    Invalidate(TRUE);
}

BOOL CPreviewView::OnEraseBkgnd(CDC* /*pDC*/)
{
    return TRUE; // OnPaint covers the whole client area
}

void CPreviewView::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CRect bar(client.left, client.top, client.right, client.top + kBarHeight);
    dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
    // The pages shown, after the buttons: "Page %u" or "Pages %u-%u" from the page description.
    CString strFormat;
    // Chosen by the pages actually recorded, so a lone last page in two-page mode gets the
    // single-page caption. The single form simply ignores the second number.
    AfxExtractSubString(strFormat, m_pInfo->m_strPageDesc, m_nRendered == 2 ? 1 : 0, '\n');
    if (!strFormat.IsEmpty()) {
        CString strPages;
        strPages.Format(strFormat, m_nCurrentPage, m_nCurrentPage + 1);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        dc.SelectStockObject(DEFAULT_GUI_FONT);
        // Just right of the last button: 4 + 7 * 88 + 8 = 628.
        const int x = 4 + static_cast<int>(std::size(kButtons)) * (kButtonWidth + 4) + 8;
        dc.TextOut(x, 8, strPages);
    }
    CRect area(client.left, client.top + kBarHeight, client.right, client.bottom);
    dc.FillSolidRect(&area, ::GetSysColor(COLOR_APPWORKSPACE));
    // Keeps sheets that are scrolled upwards from painting over the strip drawn above.
    dc.IntersectClipRect(&area);

    CRect rc[2];
    SheetRects(rc, static_cast<int>(m_nRendered));
    for (UINT i = 0; i < m_nRendered; ++i) {
        // Back to front: shadow, white paper, recorded page, then the outline, so that page
        // content cannot cover the edge.
        CRect shadow = rc[i];
        shadow.OffsetRect(3, 3);
        dc.FillSolidRect(&shadow, RGB(64, 64, 64));
        dc.FillSolidRect(&rc[i], RGB(255, 255, 255));
        tlv::win::PlayPreviewPage(m_dcPreview.m_hDC, static_cast<int>(i), dc.m_hDC, &rc[i]);
        CBrush frame;
        frame.CreateSolidBrush(RGB(0, 0, 0));
        dc.FrameRect(&rc[i], &frame);
    }
}

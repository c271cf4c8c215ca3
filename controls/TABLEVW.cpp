// CTableView: the window of the table view control. Rows are addressed as offsets from the view's
// bookmark; each paint seeks the table to its first slot and fetches only the rows it draws.
#include "controls/TABLEVW.h"

#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

// Shows a MAPI table as a scrolling list without caching rows. Positions are offsets from the
// bookmark m_bkView, and m_lTopIndex is the offset of the top row; focus, anchor and selection use
// the same origin and must be reset with it. Input goes through AdjustSelection, which updates the
// selection and notifies the parent, and then ScrollToRow. Scrolling seeks the table, and the
// scroll bar is set from where that seek left it. Table notifications invalidate the window, and
// OnPaint reads the rows afresh.
IMPLEMENT_DYNAMIC(CTableView, CWnd)

BEGIN_MESSAGE_MAP(CTableView, CWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_VSCROLL()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_GETDLGCODE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

WNDPROC CTableView::m_pfnSuperWndProc = nullptr;

namespace {

// The row number QueryPosition reports when the table cannot tell its current row.
constexpr ULONG kRowUnknown = 0xFFFFFFFF;
// The scroll bar always runs from 0 to 1000, whatever the row count, so a thumb position is a
// fraction of the table that SeekRowApprox can take directly.
constexpr UINT kThumbRange = 1000;

// The predefined bookmarks are not the view's to free.
bool IsOwnBookmark(BOOKMARK bk)
{
    // MAPI reserves 0, 1 and 2 for the beginning, the current position and the end.
    return bk > 2;
}

bool CtrlHeld()
{
    // The high bit means the key is down and makes the value negative. GetKeyState gives the state
    // as of the message being handled, not of this instant.
    return ::GetKeyState(VK_CONTROL) < 0;
}

bool ShiftHeld()
{
    return ::GetKeyState(VK_SHIFT) < 0;
}

} // namespace

// ---- The advise sink ----

STDMETHODIMP CTableView::CMAPIAdviseSink::QueryInterface(REFIID, void** ppvObj)
{
    DbgTrace(tagTableView, "Warning: CTableView::QueryInterface() failed\n");
    if (ppvObj)
        *ppvObj = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CTableView::CMAPIAdviseSink::AddRef()
{
    return ++m_cRef;
}

// The sink is a member of the view, so reaching zero deletes nothing; the view's lifetime decides.
// The guard keeps surplus releases from taking the count below zero.
STDMETHODIMP_(ULONG) CTableView::CMAPIAdviseSink::Release()
{
    if (m_cRef > 0 && --m_cRef == 0) {
        DbgTrace(tagTableView, "Final Release called on CTableView - not deleted\n");
        return 0;
    }
    return m_cRef;
}

STDMETHODIMP_(ULONG) CTableView::CMAPIAdviseSink::OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications)
{
    return m_pParent->OnTableNotification(cNotif, lpNotifications);
}

// ---- Creation and lifetime ----

CTableView::CTableView()
{
    m_AdviseSink.m_pParent = this;
}

CTableView::~CTableView()
{
    // Ends the notifications before anything else is torn down. The OnDestroy that follows from
    // DestroyWindow then finds no table and returns at once.
    ReleaseTable();
    m_afSelVisible.reset();
    if (m_hWnd)
        DestroyWindow();
    m_sel.Clear();
}

BOOL CTableView::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The vertical scroll bar style is added whatever the caller asks for, since UpdateScrollBar
    // shows, hides or disables that bar.
    m_dwStyle = dwStyle | WS_VSCROLL;
    AfxEnsureWndClasses();
    return CWnd::Create(AFX_WND, nullptr, m_dwStyle, rect, pParentWnd, nID);
}

// The class procedure of "TableView": the first message any such window receives makes its
// object; from then on the window is an ordinary class-library window.
LRESULT CALLBACK FirstMsgOnlyWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // The smart pointer owns the object until the window procedure is replaced. If attaching
    // fails, the object is freed and the next message tries again.
    auto pView = std::make_unique<CTableView>();
    if (!pView->Attach(hWnd))
        return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    pView->m_fCreatedByClassName = TRUE;
    ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    pView.release(); // PostNcDestroy deletes it
    return AfxWndProc(hWnd, nMsg, wParam, lParam);
}

BOOL CTableView::RegisterControlClass()
{
    WNDCLASS wc {};
    // Without this style Windows sends no WM_LBUTTONDBLCLK, and double-clicks would not reach the
    // parent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &FirstMsgOnlyWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = "TableView";
    return ::RegisterClass(&wc) != 0;
}

WNDPROC* CTableView::GetSuperWndProcAddr()
{
    return &m_pfnSuperWndProc;
}

void CTableView::PostNcDestroy()
{
    if (m_fCreatedByClassName)
        delete this;
}

void CTableView::AssertValid() const
{
    CWnd::AssertValid();
    if (m_hWnd)
        ASSERT(m_cyRow != 0);
    ASSERT(m_cRows >= 1);
}

int CTableView::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    m_dwStyle = GetStyle();
    // The row height must be known first, because UpdateScrollBar treats a zero height as needing
    // no scroll bar.
    RecalcRowHeight();
    UpdateScrollBar();
    return 0;
}

void CTableView::OnDestroy()
{
    Default();
    ReleaseTable();
}

void CTableView::ReleaseTable()
{
    if (!m_ptbl)
        return;
    // The connection and the bookmark belong to the table, so both are given back before the
    // reference is dropped. Resetting m_bkView keeps a later table from being addressed with this
    // one's bookmark.
    if (m_ulConn != 0) {
        m_ptbl->Unadvise(m_ulConn);
        m_ulConn = 0;
    }
    if (IsOwnBookmark(m_bkView))
        m_ptbl->FreeBookmark(m_bkView);
    m_bkView = BOOKMARK_BEGINNING;
    m_ptbl->Release();
    m_ptbl = nullptr;
}

// ---- The table ----

HRESULT CTableView::SetTable(LPMAPITABLE ptbl)
{
    // The old table is let go first, so ResetOrigin then finds no table and just resets the
    // members.
    ReleaseTable();
    // A new table is shown from its first row, so a shorter table never starts past its end.
    ResetOrigin();
    m_ptbl = ptbl;
    if (!m_ptbl) {
        Invalidate(TRUE);
        UpdateScrollBar();
        return S_OK;
    }
    m_ptbl->AddRef();
    HRESULT hr = m_ptbl->Advise(fnevTableModified, &m_AdviseSink, &m_ulConn);
    // A table that refuses notifications is still shown; it just does not repaint by itself when
    // its contents change.
    if (FAILED(hr)) {
        TraceMapiResult("Advise", hr);
        m_ulConn = 0;
    }
    // Focus and selection start on the first row, and the parent is notified here as it would be
    // for a click.
    AdjustSelection(BOOKMARK_BEGINNING, 0, FALSE, FALSE);
    Invalidate(TRUE);
    UpdateScrollBar();
    return S_OK;
}

HRESULT CTableView::GetTable(LPMAPITABLE* pptbl) const
{
    *pptbl = m_ptbl;
    // The pointer is lent: no reference is added for the caller. Without a table it is null and
    // the result is still S_OK.
    return S_OK;
}

// Moves the view back to the start of the table. Offsets are meaningless without their bookmark,
// so top row, focus, anchor and selection are cleared along with it. It neither repaints nor
// notifies; callers do that.
void CTableView::ResetOrigin()
{
    if (m_ptbl && IsOwnBookmark(m_bkView))
        m_ptbl->FreeBookmark(m_bkView);
    m_bkView = BOOKMARK_BEGINNING;
    m_lTopIndex = 0;
    m_bkFocus = m_bkAnchor = BOOKMARK_BEGINNING;
    m_lFocus = m_lAnchor = 0;
    m_sel.Clear();
}

LONG CTableView::GetCount()
{
    ULONG cRows = 0;
    if (!m_ptbl || FAILED(m_ptbl->GetRowCount(0, &cRows)))
        return -1;
    return LONG(cRows);
}

LONG CTableView::IndexFromPoint(CPoint pt)
{
    if (m_cyRow == 0)
        return -1;
    // With top row 10, a row height of 16 and y 40, the result is 10 + 2 = 12. The sum is made in
    // 64 bits so it cannot wrap before the range check.
    const long long lIndex = m_lTopIndex + (long long)(ULONG(pt.y) / m_cyRow);
    // GetCount gives -1 without a readable table, so every index is then rejected.
    if (lIndex < 0 || lIndex >= GetCount())
        return -1;
    return LONG(lIndex);
}

// Meant for single-selection views, as the assertion says. An empty selection gives hrNoRow and
// leaves the outputs untouched.
HRESULT CTableView::GetSelIndex(BOOKMARK* pbk, LONG* plOffset)
{
    ASSERT(!(m_dwStyle & LBS_EXTENDEDSEL));
    if (!m_sel.GetSingleSelection(pbk, plOffset))
        return hrNoRow;
    return S_OK;
}

// Selects one row from code. Unlike AdjustSelection it does not notify the parent, so a parent may
// call it without hearing its own change back.
HRESULT CTableView::SetSelIndex(BOOKMARK bk, LONG lOffset, BOOL fScroll)
{
    ASSERT(bk == m_bkView);
    if (!m_ptbl)
        return hrNoRow;
    // Starts as the requested offset, so a failed seek that reports nothing changes nothing.
    // Asking for offset 50 in a table of 20 rows should end on 19, the last row.
    LONG lMoved = lOffset;
    if (FAILED(m_ptbl->SeekRow(bk, lOffset, &lMoved)))
        lOffset = lMoved;
    if (bk != m_bkFocus || lOffset != m_lFocus) {
        InvalidateRow(m_bkFocus, m_lFocus);
        m_bkFocus = bk;
        m_lFocus = lOffset;
    }
    m_bkAnchor = bk;
    m_lAnchor = lOffset;
    HRESULT hr = m_sel.Set(bk, lOffset, lOffset);
    Invalidate(TRUE);
    if (fScroll)
        ScrollToRow(bk, lOffset, 0);
    return hr;
}

// Copies one binary property of the selected row into a new MAPI buffer, which the caller frees
// with MAPIFreeBuffer. ulPropTag must be of a binary type, since the value is read through
// Value.bin. The outputs are written only on success.
HRESULT CTableView::GetSelEntryID(ULONG* pcb, LPENTRYID* ppEntryID, ULONG ulPropTag)
{
    BOOKMARK bk = BOOKMARK_BEGINNING;
    LONG lOffset = 0;
    HRESULT hr = GetSelIndex(&bk, &lOffset);
    if (FAILED(hr))
        return hr;
    if (!m_ptbl)
        return hrNoRow;
    LPSPropTagArray ptagaSaved = nullptr;
    hr = m_ptbl->QueryColumns(0, &ptagaSaved);
    if (FAILED(hr))
        return hr;
    // Narrowing the table to one column makes the wanted value lpProps[0]; the old column set is
    // saved first because the painting depends on it.
    SizedSPropTagArray(1, tagaOne) = { 1, { ulPropTag } };
    hr = m_ptbl->SetColumns(LPSPROPTAGARRAY_OF(tagaOne), 0);
    if (FAILED(hr)) {
        MAPIFreeBuffer(ptagaSaved);
        return hr;
    }
    LPSRowSet prws = nullptr;
    hr = m_ptbl->SeekRow(bk, lOffset, nullptr);
    if (SUCCEEDED(hr))
        hr = m_ptbl->QueryRows(1, 0, &prws);
    // The table goes back to the caller's columns whatever happened.
    m_ptbl->SetColumns(ptagaSaved, 0);
    MAPIFreeBuffer(ptagaSaved);
    if (FAILED(hr))
        return hr;
    // The selected offset may have no row behind it, for instance in an empty table.
    if (prws->cRows == 0) {
        FreeRowSet(prws);
        return hrNoRow;
    }
    const SPropValue& val = prws->aRow[0].lpProps[0];
    ASSERT(prws->aRow[0].cValues == 1);
    if (val.ulPropTag != ulPropTag) {
        // The row has no such value (a PT_ERROR column): there is nothing to copy.
        FreeRowSet(prws);
        return MAPI_E_NOT_FOUND;
    }
    LPVOID pv = nullptr;
    hr = MAPIAllocateBuffer(val.Value.bin.cb, &pv);
    if (FAILED(hr)) {
        FreeRowSet(prws);
        return hr;
    }
    if (val.Value.bin.cb)
        std::memcpy(pv, val.Value.bin.lpb, val.Value.bin.cb);
    *pcb = val.Value.bin.cb;
    *ppEntryID = static_cast<LPENTRYID>(pv);
    FreeRowSet(prws);
    return S_OK;
}

ULONG CTableView::OnTableNotification(ULONG cNotif, LPNOTIFICATION lpNotifications)
{
    DbgTrace(tagTableView, "OnTableNotification called\n");
    if (cNotif == 0 || !lpNotifications || lpNotifications[0].ulEventType != fnevTableModified)
        return 0;
    const ULONG ulEvent = lpNotifications[0].info.tab.ulTableEvent;
    DbgTrace(tagTableView, "Table Event:%ld\n", ulEvent);
    if (ulEvent == TABLE_CHANGED)
        UpdateScrollBar();
    // Rows are not cached, so invalidating is enough: the next paint queries the table for current
    // contents.
    Invalidate(TRUE);
    return 0;
}

// ---- Font, size and rows ----

LRESULT CTableView::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    m_hFont = reinterpret_cast<HFONT>(wParam);
    RecalcRowHeight();
    UpdateScrollBar();
    if (LOWORD(lParam))
        Invalidate(TRUE);
    return 0;
}

void CTableView::RecalcRowHeight()
{
    CClientDC dc(this);
    HGDIOBJ hOld = m_hFont ? ::SelectObject(dc.m_hDC, m_hFont) : nullptr;
    TEXTMETRIC tm {};
    VERIFY(::GetTextMetrics(dc.m_hDC, &tm));
    if (hOld)
        ::SelectObject(dc.m_hDC, hOld);
    // At least 1, because the height is used as a divisor for rows and slots.
    m_cyRow = ULONG(std::max<LONG>(tm.tmHeight, 1));
}

// Counts whole rows, rounding down, while m_cRows rounds up. A client 100 high with rows of 16 has
// 6 visible rows but 7 slots. Scrolling by page uses this count; painting and hit tests include
// the cut-off row.
LONG CTableView::VisibleRows() const
{
    if (m_cyRow == 0)
        return 0;
    CRect rc;
    GetClientRect(&rc);
    return LONG(ULONG(std::max(rc.Height(), 0)) / m_cyRow);
}

void CTableView::OnSize(UINT, int, int cy)
{
    Default();
    ULONG cRows = m_cyRow ? (ULONG(std::max(cy, 0)) + m_cyRow - 1) / m_cyRow : 1;
    if (cRows == 0)
        cRows = 1;
    if (cRows != m_cRows) {
        m_cRows = cRows;
        // A taller window near the end of the table would show blank slots below the last row, so
        // the top row is pulled back.
        SnapScrollToEnds();
        UpdateScrollBar();
    }
    // Holds one flag per slot, so it has to match m_cRows. The old buffer is dropped first, which
    // leaves it null if the allocation fails.
    m_afSelVisible.reset();
    try {
        m_afSelVisible = std::make_unique<BYTE[]>(m_cRows);
    } catch (const std::bad_alloc&) {
        // Selection changes then repaint the whole window.
    }
}

BOOL CTableView::IsRowVisible(BOOKMARK bk, LONG lOffset) const
{
    (void)bk;
    return m_lTopIndex <= lOffset && (long long)lOffset < (long long)m_lTopIndex + m_cRows;
}

BOOL CTableView::IsEntireRowVisible(BOOKMARK bk, LONG lOffset) const
{
    (void)bk;
    return m_lTopIndex <= lOffset && (long long)lOffset < (long long)m_lTopIndex + VisibleRows();
}

HRESULT CTableView::GetRowRect(BOOKMARK bk, LONG lOffset, LPRECT lpRect) const
{
    ASSERT(IsRowVisible(bk, lOffset));
    CRect rc;
    GetClientRect(&rc);
    lpRect->left = rc.left;
    lpRect->right = rc.right;
    // With top row 10 and a height of 16, offset 12 spans y 32 to 48.
    lpRect->top = LONG((lOffset - m_lTopIndex) * LONG(m_cyRow));
    lpRect->bottom = lpRect->top + LONG(m_cyRow);
    return S_OK;
}

void CTableView::InvalidateRow(BOOKMARK bk, LONG lOffset)
{
    // Must come before GetRowRect, which asserts that the row is visible.
    if (!IsRowVisible(bk, lOffset))
        return;
    RECT rc;
    GetRowRect(bk, lOffset, &rc);
    InvalidateRect(&rc, TRUE);
}

// ---- Painting ----

void CTableView::OnPaint()
{
    CPaintDC dc(this);
    HDC hdc = dc.m_hDC;
    HGDIOBJ hOldFont = m_hFont ? ::SelectObject(hdc, m_hFont) : nullptr;
    CRect rcClient;
    GetClientRect(&rcClient);

    bool fDrawn = false;
    if (m_ptbl && m_cyRow != 0) {
        const RECT& rcPaint = dc.m_ps.rcPaint;
        // Slots are counted from the top of the window. A paint rectangle from y 20 to 48 with
        // rows of 16 gives first slot 1 and last slot 2, so two rows are fetched.
        const LONG lFirst = std::max<LONG>(rcPaint.top, 0) / LONG(m_cyRow);
        // The paint rectangle's bottom is exclusive: a rectangle that ends on a row boundary does
        // not reach the row below it.
        const LONG lLast = std::max<LONG>(rcPaint.bottom - 1, 0) / LONG(m_cyRow);
        const LONG cSlots = std::max<LONG>(lLast - lFirst + 1, 1);
        LPSRowSet prws = nullptr;
        if (SUCCEEDED(m_ptbl->SeekRow(m_bkView, m_lTopIndex + lFirst, nullptr))
            && SUCCEEDED(m_ptbl->QueryRows(cSlots, TBL_NOADVANCE, &prws))) {
            for (LONG i = 0; i < cSlots; ++i) {
                const LONG lSlot = lFirst + i;
                RECT rcItem { rcClient.left, lSlot * LONG(m_cyRow), rcClient.right,
                    lSlot * LONG(m_cyRow) + LONG(m_cyRow) };
                // A table that ends inside the window returns fewer rows than asked; the remaining
                // slots are filled with the window colour.
                if (ULONG(i) < prws->cRows) {
                    const LONG lOffset = m_lTopIndex + lSlot;
                    DRAWITEMSTRUCT dis {};
                    dis.itemID = UINT(lSlot);
                    dis.itemAction = ODA_DRAWENTIRE;
                    if (m_sel.IsSelected(m_bkView, lOffset))
                        dis.itemState |= ODS_SELECTED;
                    if (m_fHasFocus && lOffset == m_lFocus) {
                        ASSERT(m_bkFocus == m_bkView);
                        dis.itemState |= ODS_FOCUS;
                    }
                    dis.hwndItem = m_hWnd;
                    dis.hDC = hdc;
                    dis.rcItem = rcItem;
                    // Points into the row set, which is freed after the loop, so DrawItem must not
                    // keep the pointer.
                    dis.itemData = reinterpret_cast<ULONG_PTR>(&prws->aRow[i]);
                    DrawItem(&dis);
                } else {
                    HGDIOBJ hOldBrush = ::SelectObject(hdc, ::GetSysColorBrush(COLOR_WINDOW));
                    ::PatBlt(hdc, rcItem.left, rcItem.top, rcItem.right - rcItem.left,
                        rcItem.bottom - rcItem.top, PATCOPY);
                    ::SelectObject(hdc, hOldBrush);
                }
            }
            FreeRowSet(prws);
            fDrawn = true;
        }
    }
    if (!fDrawn) {
        // No table, or it cannot be read: the window text, grey on the window colour.
        CString strText;
        GetWindowText(strText);
        ::SetBkColor(hdc, ::GetSysColor(COLOR_WINDOW));
        ::SetTextColor(hdc, ::GetSysColor(COLOR_GRAYTEXT));
        ::ExtTextOut(hdc, rcClient.left, rcClient.top, ETO_OPAQUE, &rcClient, strText,
            UINT(strText.GetLength()), nullptr);
    }
    if (hOldFont)
        ::SelectObject(hdc, hOldFont);
}

// Draws the first column as text. A row without values, or whose first column is not PT_STRING8,
// is logged and its slot left undrawn.
void CTableView::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    const auto* prow = reinterpret_cast<const SRow*>(lpDIS->itemData);
    if (!prow || prow->cValues == 0) {
        DbgTrace(tagTableView, "CTableView::DrawItem: Warning - no data in item\n");
        return;
    }
    const SPropValue& val = prow->lpProps[0];
    if (PROP_TYPE(val.ulPropTag) != PT_STRING8) {
        DbgTrace(tagTableView, "CTableView::DrawItem: Warning - first column not PT_STRING8\n");
        return;
    }
    const bool fSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    HDC hdc = lpDIS->hDC;
    ::SetBkColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const char* psz = val.Value.lpszA ? val.Value.lpszA : "";
    ::ExtTextOut(hdc, lpDIS->rcItem.left, lpDIS->rcItem.top, ETO_OPAQUE | ETO_CLIPPED, &lpDIS->rcItem, psz,
        UINT(std::strlen(psz)), nullptr);
    // Comes last, because the focus mark inverts what is already there and the opaque text would
    // cover it.
    if (lpDIS->itemState & ODS_FOCUS)
        ::DrawFocusRect(hdc, &lpDIS->rcItem);
}

// ---- Scrolling ----

void CTableView::UpdateScrollBar()
{
    ULONG cRows = 0;
    // A row count equal to the slots still needs the bar, since the last slot may be cut off: 7
    // rows in 7 slots, 6 of them whole, leave one row partly hidden.
    const bool fNeeded
        = m_ptbl && SUCCEEDED(m_ptbl->GetRowCount(0, &cRows)) && m_cyRow != 0 && m_cRows <= cRows;
    SetScrollRange(SB_VERT, 0, kThumbRange, FALSE);
    if (m_dwStyle & LBS_DISABLENOSCROLL)
        EnableScrollBar(SB_VERT, fNeeded ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
    else
        ShowScrollBar(SB_VERT, fNeeded);
    UpdateScrollBarPos();
}

// Works from the table's current position, not from m_lTopIndex, so callers must have left the
// table on the top row; SnapScrollToEnds does that.
void CTableView::UpdateScrollBarPos()
{
    if (!m_ptbl) {
        SetScrollPos(SB_VERT, 0, TRUE);
        return;
    }
    UINT nPos = 0;
    ULONG ulRow = 0, ulNum = 0, ulDen = 1;
    if (SUCCEEDED(m_ptbl->QueryPosition(&ulRow, &ulNum, &ulDen))) {
        nPos = ulDen ? UINT(ulNum * kThumbRange / ulDen) : 0;
        ULONG cRows = 0;
        if (ulRow != kRowUnknown && SUCCEEDED(m_ptbl->GetRowCount(0, &cRows))) {
            // Scales by how far the top row can travel: with 107 rows, 7 slots and row 50 on top,
            // 50 * 1000 / 100 puts the thumb at 500. If the row is unknown, the table's own
            // fraction is used.
            ULONG ulDivisor = cRows - m_cRows;
            if (ulDivisor == 0)
                ulDivisor = 1;
            nPos = UINT(ulRow * kThumbRange / ulDivisor);
        }
    }
    SetScrollPos(SB_VERT, int(nPos), TRUE);
}

void CTableView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    if (!m_ptbl)
        return;
    ASSERT(m_cyRow > 0);
    const LONG cPage = VisibleRows();
    if (cPage == 0)
        return;
    switch (nSBCode) {
    case SB_LINEUP:
        ScrollBy(-1);
        break;
    case SB_LINEDOWN:
        ScrollBy(1);
        break;
    case SB_PAGEUP:
        ScrollBy(-cPage);
        break;
    case SB_PAGEDOWN:
        ScrollBy(cPage);
        break;
    // The view moves when the thumb is released; tracking messages fall to the default case and do
    // not seek.
    case SB_THUMBPOSITION:
        ScrollTo(nPos);
        break;
    default:
        break;
    }
    Default();
}

void CTableView::ScrollBy(LONG cRows)
{
    if (!m_ptbl)
        return;
    const LONG lOldTop = m_lTopIndex;
    LONG lMoved = 0;
    HRESULT hr = m_ptbl->SeekRow(m_bkView, m_lTopIndex + cRows, &lMoved);
    // A seek that runs off an end stops on the first or last row; the view takes that row, so a
    // page near the end still reaches the end.
    if (FAILED(hr) && MAPI_SCODE(hr) != MAPI_E_NOT_FOUND)
        return;
    m_lTopIndex = lMoved;
    DbgTrace(tagTableView, "ScrollBy(%d), m_lTopIndex now %ld\n", int(cRows), m_lTopIndex);
    SnapScrollToEnds();
    if (m_lTopIndex != lOldTop) {
        UpdateScrollBarPos();
        // Shifts the pixels already drawn and leaves just the uncovered strip to paint. Going from
        // top row 10 to 11 with rows of 16 moves the contents up by 16.
        ScrollWindow(0, int(LONG(m_cyRow) * (lOldTop - m_lTopIndex)));
    }
}

// Jumps to a fraction of the table. If the table knows its row number, that row is placed near the
// middle of the window; otherwise a new bookmark becomes the origin.
void CTableView::ScrollTo(UINT nPos)
{
    if (!m_ptbl)
        return;
    if (FAILED(m_ptbl->SeekRowApprox(nPos, kThumbRange)))
        return;
    ULONG ulRow = kRowUnknown, ulNum = 0, ulDen = 1;
    HRESULT hr = m_ptbl->QueryPosition(&ulRow, &ulNum, &ulDen);
    if (FAILED(hr) || ulRow == kRowUnknown) {
        BOOKMARK bkNew = BOOKMARK_BEGINNING;
        // The new bookmark is made before the old one is freed, so a failure leaves the view's
        // origin valid.
        if (FAILED(m_ptbl->CreateBookmark(&bkNew)))
            return;
        if (IsOwnBookmark(m_bkView))
            m_ptbl->FreeBookmark(m_bkView);
        m_bkView = bkNew;
        m_lTopIndex = 0;
        // Offsets from the old origin cannot be carried over (the table cannot say how far the
        // new origin lies from it), so the focus, the anchor and the selection move to the new top
        // row and the parent hears of the change.
        m_bkFocus = m_bkAnchor = bkNew;
        m_lFocus = m_lAnchor = 0;
        m_sel.Set(bkNew, 0, 0);
        NotifySelChange();
    } else {
        m_lTopIndex = LONG(ulRow) - LONG(m_cRows / 2);
    }
    SnapScrollToEnds();
    UpdateScrollBarPos();
    Invalidate(TRUE);
}

// Corrects the bottom first, then the top. With 20 rows, 5 visible and top row 18, seeking 22
// stops at 19, so the top becomes 15. With 3 rows the first step gives -2, and the second brings
// it back to 0.
void CTableView::SnapScrollToEnds()
{
    if (!m_ptbl)
        return;
    ASSERT(m_cyRow != 0);
    const LONG cVisible = VisibleRows();
    if (cVisible == 0)
        return;
    LONG lMoved = 0;
    if (FAILED(m_ptbl->SeekRow(m_bkView, m_lTopIndex + cVisible - 1, &lMoved)))
        m_lTopIndex = lMoved - (cVisible - 1);
    if (FAILED(m_ptbl->SeekRow(m_bkView, m_lTopIndex, &lMoved)))
        m_lTopIndex = lMoved;
    if (m_lTopIndex < 0) {
        m_lTopIndex = 0;
        m_ptbl->SeekRow(m_bkView, 0, nullptr);
    }
    DbgTrace(tagTableView, "SnapScrollToEnds(), m_lTopIndex now %ld\n", m_lTopIndex);
}

// A zero lDelta puts the row on top. Otherwise the view moves by the same step as the focus: with
// rows 10 to 15 visible, moving down to 16 makes 11 the top row. The row goes on top if that step
// does not bring it into view.
void CTableView::ScrollToRow(BOOKMARK bk, LONG lOffset, LONG lDelta)
{
    if (IsEntireRowVisible(bk, lOffset))
        return;
    ASSERT(bk == m_bkView);
    const LONG lOldTop = m_lTopIndex;
    if (lDelta == 0) {
        m_lTopIndex = lOffset;
    } else {
        // Home and End step by up to the whole range of offsets.
        m_lTopIndex = LONG(std::clamp<long long>((long long)m_lTopIndex + lDelta, LONG_MIN, LONG_MAX));
        if (!IsEntireRowVisible(bk, lOffset))
            m_lTopIndex = lOffset;
    }
    SnapScrollToEnds();
    if (m_lTopIndex != lOldTop) {
        ScrollWindow(0, int(LONG(m_cyRow) * (lOldTop - m_lTopIndex)));
        UpdateScrollBarPos();
    }
}

// ---- Selection ----

void CTableView::Notify(WORD wCode)
{
    // Without LBS_NOTIFY the parent hears nothing. With it, the message is sent synchronously, so
    // the parent's handler runs before the caller continues.
    if (!(m_dwStyle & LBS_NOTIFY))
        return;
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), wCode), reinterpret_cast<LPARAM>(m_hWnd));
}

void CTableView::NotifySelChange()
{
    Notify(LBN_SELCHANGE);
}

void CTableView::AdjustSelection(BOOKMARK bk, LONG lOffset, BOOL fCtrl, BOOL fShift)
{
    if (bk != m_bkFocus || lOffset != m_lFocus) {
        InvalidateRow(m_bkFocus, m_lFocus);
        m_bkFocus = bk;
        m_lFocus = lOffset;
        InvalidateRow(m_bkFocus, m_lFocus);
    }
    // With a single selection the selected row is the focus row, so the two rows invalidated above
    // cover the change. The parent is notified even if the row was already selected.
    if (!(m_dwStyle & LBS_EXTENDEDSEL)) {
        m_sel.Set(bk, lOffset, lOffset);
        NotifySelChange();
        return;
    }
    if (m_afSelVisible) {
        // Remembers which slots were selected, so that only rows whose state differs afterwards
        // are repainted.
        for (ULONG i = 0; i < m_cRows; ++i)
            m_afSelVisible[i] = BYTE(m_sel.IsSelected(m_bkView, m_lTopIndex + LONG(i)));
    }
    if (!fCtrl)
        m_sel.Clear();
    // Shift selects from the anchor and leaves it in place, so repeated Shift clicks pivot on one
    // row: anchor 5 and a click on 2 select 2 to 5.
    if (fShift) {
        ASSERT(m_bkAnchor == bk);
        m_sel.Add(bk, std::min(m_lAnchor, lOffset), std::max(m_lAnchor, lOffset));
    } else {
        m_bkAnchor = bk;
        m_lAnchor = lOffset;
        // Toggles the row. Without Ctrl the selection was just cleared, so the row is always
        // added; with Ctrl a selected row is taken out.
        if (m_sel.IsSelected(bk, lOffset))
            m_sel.Remove(bk, lOffset, lOffset);
        else
            m_sel.Add(bk, lOffset, lOffset);
    }
    if (m_afSelVisible) {
        for (ULONG i = 0; i < m_cRows; ++i) {
            const LONG lRow = m_lTopIndex + LONG(i);
            if (BYTE(m_sel.IsSelected(m_bkView, lRow)) != m_afSelVisible[i])
                InvalidateRow(m_bkView, lRow);
        }
    } else {
        Invalidate(TRUE);
    }
    NotifySelChange();
}

// ---- Focus, keys and mouse ----

void CTableView::OnSetFocus(CWnd*)
{
    m_fHasFocus = TRUE;
    // The focus mark is drawn only while the window has the focus, so its row must repaint on
    // gaining and on losing it.
    InvalidateRow(m_bkFocus, m_lFocus);
}

void CTableView::OnKillFocus(CWnd*)
{
    m_fHasFocus = FALSE;
    InvalidateRow(m_bkFocus, m_lFocus);
}

void CTableView::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (m_ptbl) {
        LONG lStep = 0;
        switch (nChar) {
        case VK_UP:
        case VK_LEFT:
            lStep = -1;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            lStep = 1;
            break;
        case VK_PRIOR:
            lStep = -LONG(m_cRows);
            break;
        case VK_NEXT:
            lStep = LONG(m_cRows);
            break;
        case VK_HOME:
            // Offsets from a bookmark that ScrollTo made cannot name the first row: Home puts the
            // view back on the table's own origin first.
            if (m_bkFocus != BOOKMARK_BEGINNING) {
                ResetOrigin();
                Invalidate(TRUE);
                AdjustSelection(BOOKMARK_BEGINNING, 0, CtrlHeld(), FALSE);
                SnapScrollToEnds();
                UpdateScrollBarPos();
            }
            // After the reset above the focus is 0, so the step is 0 and the shared code below is
            // skipped.
            lStep = -m_lFocus;
            break;
        case VK_END:
            // Aims at the largest offset; the seek below cannot get there and reports the last row
            // instead.
            lStep = 0x7FFFFFFF - m_lFocus;
            break;
        default:
            break;
        }
        if (lStep != 0) {
            LONG lTarget = LONG((long long)m_lFocus + lStep);
            LONG lMoved = lTarget;
            // Running off either end lands on the row the seek stopped at, so Up on the first row
            // stays there.
            if (FAILED(m_ptbl->SeekRow(m_bkFocus, lTarget, &lMoved)))
                lTarget = lMoved;
            AdjustSelection(m_bkFocus, lTarget, CtrlHeld(), ShiftHeld());
            ScrollToRow(m_bkFocus, lTarget, lStep);
        }
    }
    Default();
}

void CTableView::OnChar(UINT nChar, UINT, UINT)
{
    // Enter acts like a double-click. Space applies the selection rules to the focus row, so
    // Ctrl+Space toggles it in an extended-selection view.
    if (nChar == 13) {
        Notify(LBN_DBLCLK);
    } else if (nChar == ' ' && m_ptbl) {
        AdjustSelection(m_bkFocus, m_lFocus, CtrlHeld(), ShiftHeld());
        ScrollToRow(m_bkFocus, m_lFocus, 0);
    }
    Default();
}

void CTableView::OnLButtonDown(UINT, CPoint point)
{
    if (!m_ptbl)
        return;
    LONG lRow = IndexFromPoint(point);
    if (lRow == -1)
        return;
    LONG lMoved = lRow;
    if (FAILED(m_ptbl->SeekRow(m_bkView, lRow, &lMoved)))
        lRow = lMoved;
    // Taking the focus first sets m_fHasFocus, so the clicked row is painted with its focus mark.
    if (::GetFocus() != m_hWnd)
        SetFocus();
    AdjustSelection(m_bkFocus, lRow, CtrlHeld(), ShiftHeld());
    // A click on the cut-off bottom row scrolls by one to show it whole.
    ScrollToRow(m_bkView, lRow, 1);
    Default();
}

void CTableView::OnLButtonDblClk(UINT, CPoint)
{
    Notify(LBN_DBLCLK);
    Default();
}

UINT CTableView::OnGetDlgCode()
{
    // Keeps a dialog from using the arrow keys for moving between controls, so OnKeyDown receives
    // them.
    return UINT(Default()) | DLGC_WANTARROWS;
}

// CMessageTableView: the message list's painting of a row, cell by cell from the widths and kinds
// the contents pane hands it, from the values the table view already fetched.
#include "store/MSGTV.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/UTILS.h"
#include "store/FOLDERHV.h"
#include "store/TRACKCOL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CMessageTableView, CTableView)

BEGIN_MESSAGE_MAP(CMessageTableView, CTableView)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {

constexpr int kImage = CRowGlyphs::kImage;
constexpr int cxDragStart = 4; // how far the mouse moves with the button down before a drag starts
char sz[20]; // the number cell's text; painting runs on the window's thread only

} // namespace

CMessageTableView::CMessageTableView()
    : m_pbmIcons(theApp.GetBitmapMessages())
{
}

void CMessageTableView::AssertValid() const
{
    CTableView::AssertValid();
    ASSERT(m_cColumns < 20);
}

void CMessageTableView::SetColumnFlags(UINT cColumns, const DWORD* pacsColumns)
{
    ASSERT(cColumns < 20);
    cColumns = std::min<UINT>(cColumns, 19);
    std::copy(pacsColumns, pacsColumns + cColumns, m_acsColumn);
    m_cColumns = cColumns;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CMessageTableView::RecalcRowHeight()
{
    CTableView::RecalcRowHeight();
    m_cyRow = std::max<ULONG>(m_cyRow, kImage);
}

CString CMessageTableView::RowCellText(const SRow& row, UINT i) const
{
    if (i >= m_cColumns || i + 2 >= row.cValues)
        return CString();
    const DWORD dwKind = (m_acsColumn[i] >> csKindShift) & 0xFF;
    if (dwKind == ckTracking)
        return m_pTracking ? m_pTracking->SummaryFor(row.lpProps[0]) : CString();
    return CellText(dwKind, row.lpProps[i + 2]);
}

void CMessageTableView::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    const auto* prow = reinterpret_cast<const SRow*>(lpDIS->itemData);
    if (!prow || prow->cValues == 0) {
        DbgTrace(tagTableView, "CTableView::DrawItem: Warning - no data in item\n");
        return;
    }
    if (prow->cValues != m_cColumns + 2)
        DbgTrace(tagTableView, "Warning: mismatch between prow->cValues and m_cColumns\n");

    HDC hdc = lpDIS->hDC;
    const bool fSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    const COLORREF crBack = ::GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    ::SetBkColor(hdc, crBack);
    ::SetTextColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int ySrc = fSelected ? kImage : 0;

    if (prow->cValues < 2) {
        DbgTrace(tagTableView, "DrawItem: not enough columns in table\n");
        return;
    }
    const SPropValue* pv = prow->lpProps;
    ASSERT(pv[1].ulPropTag == PR_MESSAGE_FLAGS);
    const ULONG ulFlags = pv[1].ulPropTag == PR_MESSAGE_FLAGS ? ULONG(pv[1].Value.l) : 0;
    CFont* pFont = (ulFlags & MSGFLAG_READ) ? theApp.GetFont() : theApp.GetBoldFont();
    HGDIOBJ hOldFont = pFont->m_hObject ? ::SelectObject(hdc, pFont->m_hObject) : nullptr;

    const RECT& rcItem = lpDIS->rcItem;
    CRowGlyphs glyphs(hdc);

    auto drawText = [&](const RECT& rc, int x, const CString& str) {
        ::ExtTextOut(hdc, x + 4, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rc, str, UINT(str.GetLength()), nullptr);
    };

    int x = rcItem.left;
    ULONG iValue = 2;
    for (UINT i = 0; i < m_cColumns && iValue < prow->cValues; ++i, ++iValue) {
        const int cx = int(m_acsColumn[i] & csWidthMask);
        const DWORD dwKind = (m_acsColumn[i] >> csKindShift) & 0xFF;
        RECT rc { x, rcItem.top, i + 1 == m_cColumns ? rcItem.right : x + cx, rcItem.bottom };
        switch (dwKind) {
        case ckText:
        case ckDateTime:
        case ckNumber:
        case ckTracking:
            drawText(rc, x, RowCellText(*prow, i));
            break;
        case ckMessageIcon: {
            const int xSrc
                = ((ulFlags & MSGFLAG_READ) ? kImage : 0) + ((ulFlags & MSGFLAG_HASATTACH) ? 2 * kImage : 0);
            glyphs.Draw(m_pbmIcons, rc, x, xSrc, ySrc);
            break;
        }
        default:
            DbgTrace(tagTableView, "Cannot draw unsupported column type\n");
            ::ExtTextOut(hdc, x, rc.top, ETO_OPAQUE, &rc, "", 0, nullptr);
            break;
        }
        x += cx;
    }

    if (lpDIS->itemState & ODS_FOCUS)
        ::DrawFocusRect(hdc, &rcItem);
    if (hOldFont)
        ::SelectObject(hdc, hOldFont);
}

CString CMessageTableView::CellText(DWORD dwKind, const SPropValue& val)
{
    switch (dwKind) {
    case ckText:
        return PROP_TYPE(val.ulPropTag) == PT_STRING8 && val.Value.lpszA ? CString(val.Value.lpszA)
                                                                         : CString();
    case ckDateTime: {
        char szDate[64] = "";
        SYSTEMTIME st {};
        if (PROP_TYPE(val.ulPropTag) == PT_SYSTIME && ::FileTimeToSystemTime(&val.Value.ft, &st))
            std::snprintf(szDate, sizeof szDate, "%2d/%02d/%02d %02d:%02d:%02d", st.wDay, st.wMonth, st.wYear,
                st.wHour, st.wMinute, st.wSecond);
        return CString(szDate);
    }
    case ckNumber:
        sz[0] = '\0';
        if (PROP_TYPE(val.ulPropTag) == PT_LONG)
            std::snprintf(sz, sizeof sz, "%ld", long(val.Value.l));
        return CString(sz);
    default:
        return CString();
    }
}

LRESULT CMessageTableView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = CTableView::WindowProc(message, wParam, lParam);
    if (message == WM_GETDLGCODE)
        lResult |= WantEnterCode(lParam);
    return lResult;
}

void CMessageTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_fPressed = FALSE;
    m_fDeferred = FALSE;
    const LONG lRow = m_ptbl ? IndexFromPoint(point) : -1;
    if (lRow >= 0 && m_pDropTree) {
        m_fPressed = TRUE;
        m_ptPress = point;
        const bool fModifiers = (nFlags & (MK_CONTROL | MK_SHIFT)) != 0;
        if (!fModifiers && m_sel.IsSelected(m_bkView, lRow)) {
            m_fDeferred = TRUE;
            if (::GetFocus() != m_hWnd)
                SetFocus();
            SetCapture();
            return;
        }
    }
    CTableView::OnLButtonDown(nFlags, point);
}

int CMessageTableView::DropRowAt(CPoint point) const
{
    if (!m_pDropTree || !m_pDropTree->m_hWnd)
        return -1;
    CPoint pt = point;
    ClientToScreen(&pt);
    m_pDropTree->ScreenToClient(&pt);
    CRect rc;
    m_pDropTree->GetClientRect(&rc);
    return rc.PtInRect(pt) ? m_pDropTree->IndexFromPoint(pt) : -1;
}

void CMessageTableView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_fPressed && (nFlags & MK_LBUTTON) && !m_fDragging
        && (std::abs(point.x - m_ptPress.x) > cxDragStart || std::abs(point.y - m_ptPress.y) > cxDragStart)) {
        m_fDragging = TRUE;
        m_fDeferred = FALSE;
        if (CWnd::GetCapture() != this)
            SetCapture();
    }
    if (m_fDragging) {
        m_pDropTree->SetDropTarget(DropRowAt(point));
        return;
    }
    Default();
}

void CMessageTableView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_fDragging) {
        const int iRow = DropRowAt(point);
        const BOOL fCopy = (nFlags & MK_CONTROL) || ::GetKeyState(VK_CONTROL) < 0;
        EndDrag();
        if (iRow >= 0) {
            if (CWnd* pParent = GetParent())
                pParent->SendMessage(WM_MSGTV_DROP, WPARAM(iRow), fCopy);
        }
        return;
    }
    const BOOL fDeferred = m_fDeferred;
    EndDrag();
    if (fDeferred)
        CTableView::OnLButtonDown(nFlags, point);
    Default();
}

void CMessageTableView::OnCaptureChanged(CWnd* pWnd)
{
    if (pWnd != this && (m_fDragging || m_fDeferred)) {
        m_fDragging = FALSE;
        m_fDeferred = FALSE;
        m_fPressed = FALSE;
        if (m_pDropTree)
            m_pDropTree->SetDropTarget(-1);
    }
    Default();
}

void CMessageTableView::EndDrag()
{
    const BOOL fHeld = m_fDragging || m_fDeferred;
    m_fDragging = FALSE;
    m_fDeferred = FALSE;
    m_fPressed = FALSE;
    if (m_pDropTree)
        m_pDropTree->SetDropTarget(-1);
    if (fHeld && CWnd::GetCapture() == this)
        CWnd::ReleaseCapture();
}

HRESULT CMessageTableView::GetSelEntryList(LPENTRYLIST* ppList)
{
    *ppList = nullptr;
    if (!m_ptbl || m_sel.GetSize() == 0)
        return hrNoRow;
    // The rows of every run, read from the table in one pass per run, then sorted by position.
    std::vector<std::pair<LONG, std::vector<BYTE>>> rows;
    for (int i = 0; i < m_sel.GetSize(); ++i) {
        const CSelectionRange* pRange = m_sel.RangeAt(i);
        LONG lMoved = 0;
        HRESULT hr = m_ptbl->SeekRow(pRange->m_bk, pRange->m_lStart, &lMoved);
        if (FAILED(hr))
            return hr;
        LPSRowSet prws = nullptr;
        hr = m_ptbl->QueryRows(pRange->m_lEnd - pRange->m_lStart + 1, 0, &prws);
        if (FAILED(hr))
            return hr;
        for (ULONG r = 0; r < prws->cRows; ++r) {
            const SRow& row = prws->aRow[r];
            if (row.cValues > 0 && row.lpProps[0].ulPropTag == PR_ENTRYID) {
                const SBinary& bin = row.lpProps[0].Value.bin;
                rows.emplace_back(pRange->m_lStart + LONG(r), std::vector<BYTE>(bin.lpb, bin.lpb + bin.cb));
            }
        }
        FreeRowSet(prws);
    }
    if (rows.empty())
        return hrNoRow;
    std::sort(rows.begin(), rows.end());
    size_t cb = sizeof(ENTRYLIST) + rows.size() * sizeof(SBinary);
    for (const auto& r : rows)
        cb += r.second.size();
    LPVOID pv = nullptr;
    HRESULT hr = MAPIAllocateBuffer(ULONG(cb), &pv);
    if (FAILED(hr))
        return hr;
    auto* pList = static_cast<LPENTRYLIST>(pv);
    auto* abin = reinterpret_cast<SBinary*>(pList + 1);
    auto* pb = reinterpret_cast<LPBYTE>(abin + rows.size());
    pList->cValues = ULONG(rows.size());
    pList->lpbin = abin;
    for (size_t i = 0; i < rows.size(); ++i) {
        abin[i].cb = ULONG(rows[i].second.size());
        abin[i].lpb = pb;
        std::memcpy(pb, rows[i].second.data(), rows[i].second.size());
        pb += rows[i].second.size();
    }
    *ppList = pList;
    return S_OK;
}

CRowGlyphs::~CRowGlyphs()
{
    if (m_hdcMem) {
        ::SelectObject(m_hdcMem, m_hOldBm);
        ::DeleteDC(m_hdcMem);
    }
}

void CRowGlyphs::Draw(CBitmap* pbmStrip, const RECT& rc, int x, int xSrc, int ySrc)
{
    ::ExtTextOut(m_hdc, x, rc.top, ETO_OPAQUE, &rc, "", 0, nullptr);
    if (!pbmStrip || !pbmStrip->m_hObject)
        return;
    if (!m_hdcMem)
        m_hdcMem = ::CreateCompatibleDC(m_hdc);
    HGDIOBJ h = ::SelectObject(m_hdcMem, pbmStrip->m_hObject);
    if (!m_hOldBm)
        m_hOldBm = h;
    const int cyRow = rc.bottom - rc.top;
    ::BitBlt(m_hdc, x + 4, rc.top + (cyRow - kImage) / 2, kImage, kImage, m_hdcMem, xSrc, ySrc, SRCCOPY);
}

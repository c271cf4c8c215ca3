// CMessageTableView: the message list's painting of a row, cell by cell from the widths and kinds
// the contents pane hands it, from the values the table view already fetched.
#include "store/MSGTV.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CMessageTableView, CTableView)

BEGIN_MESSAGE_MAP(CMessageTableView, CTableView)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kImage = 16;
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
    const int cyRow = rcItem.bottom - rcItem.top;
    HDC hdcMem = nullptr;
    HGDIOBJ hOldBm = nullptr;

    auto drawText = [&](const RECT& rc, int x, const CString& str) {
        ::ExtTextOut(hdc, x + 4, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rc, str, UINT(str.GetLength()), nullptr);
    };

    int x = rcItem.left;
    ULONG iValue = 2;
    for (UINT i = 0; i < m_cColumns && iValue < prow->cValues; ++i, ++iValue) {
        const int cx = int(m_acsColumn[i] & csWidthMask);
        const DWORD dwKind = (m_acsColumn[i] >> csKindShift) & 0xFF;
        RECT rc { x, rcItem.top, i + 1 == m_cColumns ? rcItem.right : x + cx, rcItem.bottom };
        const SPropValue& val = pv[iValue];
        switch (dwKind) {
        case ckText:
        case ckDateTime:
        case ckNumber:
            drawText(rc, x, CellText(dwKind, val));
            break;
        case ckMessageIcon: {
            ::ExtTextOut(hdc, x, rc.top, ETO_OPAQUE, &rc, "", 0, nullptr);
            if (m_pbmIcons && m_pbmIcons->m_hObject) {
                if (!hdcMem)
                    hdcMem = ::CreateCompatibleDC(hdc);
                HGDIOBJ h = ::SelectObject(hdcMem, m_pbmIcons->m_hObject);
                if (!hOldBm)
                    hOldBm = h;
                const int xSrc = ((ulFlags & MSGFLAG_READ) ? kImage : 0)
                    + ((ulFlags & MSGFLAG_HASATTACH) ? 2 * kImage : 0);
                ::BitBlt(
                    hdc, x + 4, rc.top + (cyRow - kImage) / 2, kImage, kImage, hdcMem, xSrc, ySrc, SRCCOPY);
            }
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
    if (hdcMem) {
        ::SelectObject(hdcMem, hOldBm);
        ::DeleteDC(hdcMem);
    }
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
    CTableView::OnLButtonDown(nFlags, point);
}

// CMailUserTableView: the mail-user list's painting of a row, cell by cell from the widths and
// kinds the mail-user pane hands it, from the values the table view already fetched.
#include "abook/USERTV.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"

#include <algorithm>

// Paints the mail-user list's rows from column words and row values that reach it separately.
// SetColumnFlags stores one word per shown column, holding its width and kind, and notes where the
// entry type is; DrawItem later walks words and values side by side, with the row's first value
// skipped. The two can disagree in number while columns are being changed, so painting stops at
// the shorter one.
IMPLEMENT_DYNAMIC(CMailUserTableView, CTableView)

BEGIN_MESSAGE_MAP(CMailUserTableView, CTableView)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kImage = CRowGlyphs::kImage;

// The kind is the eight bits starting at csKindShift; DrawItem takes the width from the same word
// with csWidthMask.
DWORD KindOfSpec(DWORD dwSpec)
{
    return (dwSpec >> csKindShift) & 0xFF;
}

} // namespace

CMailUserTableView::CMailUserTableView()
    : m_pbmIcons(theApp.GetBitmapMailUsers())
{
}

void CMailUserTableView::AssertValid() const
{
    CTableView::AssertValid();
    ASSERT(m_cColumns < 20);
}

void CMailUserTableView::SetColumnFlags(UINT cColumns, const DWORD* pacsColumns)
{
    ASSERT(cColumns < 20);
    // At most 19 words are copied: a request for 25 columns trips the assertion in a debug build
    // and is cut to 19 otherwise.
    cColumns = std::min<UINT>(cColumns, 19);
    std::copy(pacsColumns, pacsColumns + cColumns, m_acsColumn);
    m_cColumns = cColumns;
    // Reset first, so that hiding the entry type column also ends the bold painting of
    // distribution lists.
    m_icolObjType = -1;
    for (UINT i = 0; i < cColumns; ++i)
        if (KindOfSpec(m_acsColumn[i]) == ckEntryType)
            m_icolObjType = int(i);
    if (m_hWnd)
        Invalidate(TRUE);
}

void CMailUserTableView::RecalcRowHeight()
{
    CTableView::RecalcRowHeight();
    // The base class sets the height first; this only raises it, so that a small font does not cut
    // off the icons.
    m_cyRow = std::max<ULONG>(m_cyRow, kImage);
}

void CMailUserTableView::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    const auto* prow = reinterpret_cast<const SRow*>(lpDIS->itemData);
    if (!prow || prow->cValues == 0) {
        DbgTrace(tagTableView, "CTableView::DrawItem: Warning - no data in item\n");
        return;
    }
    if (prow->cValues != m_cColumns + 1)
        DbgTrace(tagTableView, "Warning: mismatch between prow->cValues and m_cColumns\n");

    HDC hdc = lpDIS->hDC;
    const bool fSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    ::SetBkColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int ySrc = fSelected ? kImage : 0;

    const SPropValue* pv = prow->lpProps;
    // The entry type is read as a 32-bit number whatever its type: only a distribution list (8)
    // is bold, and only while its column is shown.
    const bool fDistList = m_icolObjType >= 0 && ULONG(m_icolObjType) + 1 < prow->cValues
        && pv[m_icolObjType + 1].Value.l == LONG(MAPI_DISTLIST);
    CFont* pFont = fDistList ? theApp.GetBoldFont() : theApp.GetFont();
    HGDIOBJ hOldFont = pFont->m_hObject ? ::SelectObject(hdc, pFont->m_hObject) : nullptr;

    const RECT& rcItem = lpDIS->rcItem;
    CRowGlyphs glyphs(hdc);

    int x = rcItem.left;
    // Value 0 is the PR_ENTRYID that each row carries for opening it, so painting starts at value
    // 1.
    ULONG iValue = 1;
    for (UINT i = 0; i < m_cColumns && iValue < prow->cValues; ++i, ++iValue) {
        const int cx = int(m_acsColumn[i] & csWidthMask);
        const DWORD dwKind = KindOfSpec(m_acsColumn[i]);
        // The last column runs to the row's right edge whatever its width. With widths 20, 150 and
        // 150 in a row from 0 to 500, the cells span 0 to 20, 20 to 170 and 170 to 500.
        RECT rc { x, rcItem.top, i + 1 == m_cColumns ? rcItem.right : x + cx, rcItem.bottom };
        const SPropValue& val = pv[iValue];
        switch (dwKind) {
        case ckText:
        case ckDateTime:
        case ckNumber: {
            const CString str = CMessageTableView::CellText(dwKind, val);
            ::ExtTextOut(
                hdc, x + 4, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rc, str, UINT(str.GetLength()), nullptr);
            break;
        }
        case ckEntryType: {
            // The bitmap is addressed as a grid: the second column is for distribution lists, the
            // second row for selected entries.
            const int xSrc = val.Value.l == LONG(MAPI_DISTLIST) ? kImage : 0;
            glyphs.Draw(m_pbmIcons, rc, x, xSrc, ySrc);
            break;
        }
        // The cell is still filled with the background colour, so a selected row's highlight has
        // no gap.
        default:
            DbgTrace(tagTableView, "Cannot draw unsupported column type\n");
            ::ExtTextOut(hdc, x, rc.top, ETO_OPAQUE, &rc, "", 0, nullptr);
            break;
        }
        x += cx;
    }

    // Drawn after the cells, whose opaque fills would otherwise cover it.
    if (lpDIS->itemState & ODS_FOCUS)
        ::DrawFocusRect(hdc, &rcItem);
    if (hOldFont)
        ::SelectObject(hdc, hOldFont);
}

LRESULT CMailUserTableView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = CTableView::WindowProc(message, wParam, lParam);
    // The frame passes keys through IsDialogMessage, which asks the control with this message what
    // it wants; the added bits let the list claim Enter.
    if (message == WM_GETDLGCODE)
        lResult |= WantEnterCode(lParam);
    return lResult;
}

void CMailUserTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CTableView::OnLButtonDown(nFlags, point);
}

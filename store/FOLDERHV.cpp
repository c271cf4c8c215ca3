// CFolderTableView: what the folder tree adds to the hierarchy view: its columns and order, the
// painting of folder and store rows, and the completing left click and refreshing right click.
#include "store/FOLDERHV.h"

#include "app/heron.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/UTILS.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFolderTableView, CHierarchyView)

BEGIN_MESSAGE_MAP(CFolderTableView, CHierarchyView)
ON_WM_LBUTTONDOWN()
ON_WM_CREATE()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kImage = 16; // every picture is 16 x 16; one level indents by as much

// Must match the row values DrawItem reads.
SizedSPropTagArray(4, pta) = { 4, { PR_ENTRYID, PR_SUBFOLDERS, PR_DISPLAY_NAME, PR_CONTENT_UNREAD } };
SizedSSortOrderSet(1, sos) = { 1, 0, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };

} // namespace

CFolderTableView::CFolderTableView()
{
    m_pbmIcons = theApp.GetBitmapFolders();
}

void CFolderTableView::AssertValid() const
{
    CWnd::AssertValid();
}

int CFolderTableView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CHierarchyView::OnCreate(lpCreateStruct) == -1)
        return -1;
    return 0;
}

HRESULT CFolderTableView::SetTableColumns(LPMAPITABLE ptbl)
{
    HRESULT hr = ptbl->SetColumns(LPSPROPTAGARRAY_OF(pta), 0);
    if (FAILED(hr)) {
        DbgTrace(tagFolderHV, "SetTableColumns - ");
        if (MAPI_SCODE(hr) != 0)
            TraceMapiResult("SetColumns", hr);
        return hr;
    }
    hr = ptbl->SortTable(LPSSORTORDERSET_OF(sos), 0);
    if (FAILED(hr)) {
        DbgTrace(tagFolderHV, "SetTableColumns - ");
        TraceMapiResult("SortTable", hr);
        return hr;
    }
    return hr;
}

void CFolderTableView::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    DrawTreeItem(*this, lpDIS, tagFolderHV, int(m_cyRow), m_pbmOutline, m_pbmIcons,
        [](const SRow& row, const STableDescriptor& td, bool fSelected) {
            const SPropValue* pv = row.lpProps;
            STreeRowLook look;
            look.pszName = row.cValues > 2 && PROP_TYPE(pv[2].ulPropTag) == PT_STRING8 && pv[2].Value.lpszA
                ? pv[2].Value.lpszA
                : "";
            const bool fUnread
                = row.cValues > 3 && PROP_TYPE(pv[3].ulPropTag) == PT_LONG && pv[3].Value.l > 0;
            look.pFont = fUnread ? theApp.GetBoldFont() : theApp.GetFont();
            // Read as a 16-bit boolean whatever its type: an error value (the stores table has no
            // PR_SUBFOLDERS) has non-zero low bits, so store rows always show the glyph.
            look.fGlyph = row.cValues > 1 && (pv[1].Value.err & 0xFFFF) != 0;
            look.xIcon = td.m_ulObjType == MAPI_STORE ? 2 * kImage : (fSelected ? kImage : 0);
            return look;
        });
}

void DrawTreeItem(CHierarchyView& tv, LPDRAWITEMSTRUCT lpDIS, int nTag, int cyRow, CBitmap* pbmOutline,
    CBitmap* pbmIcons, const TreeRowLookFn& fnLook)
{
    if (lpDIS->itemID == UINT(-1))
        return;
    const DWORD dwData = DWORD(lpDIS->itemData);
    const int nSlot = HvSlot(dwData);
    ASSERT(nSlot < tv.GetLevelCount() && tv.GetLevel(nSlot));
    const STableDescriptor* pTD = nSlot < tv.GetLevelCount() ? tv.GetLevel(nSlot) : nullptr;
    if (!pTD)
        return;
    LPMAPITABLE ptbl = pTD->m_ptbl;
    const int cxIndent = pTD->m_nDepth * kImage + 4;

    if (FAILED(ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(dwData)), nullptr))) {
        DbgTrace(nTag, "Table seek failed\n");
        return;
    }
    LPSRowSet prws = nullptr;
    if (FAILED(ptbl->QueryRows(1, TBL_NOADVANCE, &prws))) {
        DbgTrace(nTag, "Table QueryRows failed\n");
        return;
    }
    if (prws->cRows == 0 || prws->aRow[0].cValues == 0) {
        DbgTrace(nTag, "CTableView::DrawItem: Warning - no data in item\n");
        FreeRowSet(prws);
        return;
    }
    const bool fSelected = (lpDIS->itemState & ODS_SELECTED) != 0;
    const STreeRowLook look = fnLook(prws->aRow[0], *pTD, fSelected);
    const char* pszName = look.pszName ? look.pszName : "";

    HDC hdc = lpDIS->hDC;
    HGDIOBJ hOldFont
        = look.pFont && look.pFont->m_hObject ? ::SelectObject(hdc, look.pFont->m_hObject) : nullptr;
    const RECT& rc = lpDIS->rcItem;

    ::SetBkColor(hdc, ::GetSysColor(COLOR_WINDOW));
    RECT rcIndent { 0, rc.top, cxIndent, rc.bottom };
    ::ExtTextOut(hdc, 0, rc.top, ETO_OPAQUE, &rcIndent, "", 0, nullptr);
    RECT rcGlyph { cxIndent, rc.top, cxIndent + kImage, rc.bottom };
    ::ExtTextOut(hdc, cxIndent, rc.top, ETO_OPAQUE, &rcGlyph, "", 0, nullptr);

    const int dy = (cyRow - kImage) / 2;
    HDC hdcMem = ::CreateCompatibleDC(hdc);
    HGDIOBJ hOldBm = nullptr;
    auto blit = [&](CBitmap* pbm, int xSrc, int x) {
        if (!pbm || !pbm->m_hObject)
            return;
        HGDIOBJ h = ::SelectObject(hdcMem, pbm->m_hObject);
        if (!hOldBm)
            hOldBm = h;
        ::BitBlt(hdc, x, rc.top + dy, kImage, kImage, hdcMem, xSrc, 0, SRCCOPY);
    };
    const bool fExpanded = (dwData & hvExpanded) != 0;
    if (look.fGlyph)
        blit(pbmOutline, fExpanded ? kImage : 0, cxIndent);

    ::SetBkColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(hdc, ::GetSysColor(fSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    blit(pbmIcons, look.xIcon, cxIndent + kImage);

    RECT rcText { cxIndent + 36, rc.top, rc.right, rc.bottom };
    ::ExtTextOut(hdc, cxIndent + 40, rc.top, ETO_OPAQUE | ETO_CLIPPED, &rcText, pszName,
        UINT(std::strlen(pszName)), nullptr);
    if (lpDIS->itemState & ODS_FOCUS)
        ::DrawFocusRect(hdc, &rcText);

    if (hOldBm)
        ::SelectObject(hdcMem, hOldBm);
    ::DeleteDC(hdcMem);
    if (hOldFont)
        ::SelectObject(hdc, hOldFont);
    FreeRowSet(prws);
}

void CFolderTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CHierarchyView::OnLButtonDown(nFlags, point);
    // Completing the click at once releases the list box's capture and reports the selection, so
    // moving with the button held does not drag the selection along.
    SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

void CFolderTableView::Refresh()
{
    RefreshTree(*this, MAPI_STORE);
}

void RefreshTree(CHierarchyView& tv, ULONG ulRootType)
{
    if (tv.GetLevelCount() == 0 || !tv.GetLevel(0))
        return;
    LPFLATENTRYLIST pList = nullptr;
    if (!tv.GetOpenFolderList(0, &pList))
        return;
    ULONG cbSel = 0;
    LPENTRYID pEntryIDSel = nullptr;
    if (FAILED(tv.GetSelEntryID(&cbSel, &pEntryIDSel, nullptr)))
        pEntryIDSel = nullptr;

    LPMAPITABLE ptbl = tv.GetLevel(0)->m_ptbl;
    ptbl->AddRef();
    tv.ResetContent();
    HRESULT hr = tv.SetRoot(ulRootType, ptbl);
    if (FAILED(hr))
        TraceMapiResult("SetRoot", hr);
    tv.OpenFolderList(pList);
    MAPIFreeBuffer(pList);

    if (pEntryIDSel) {
        int nIndex = -1;
        hr = tv.FindRowEntryID(cbSel, pEntryIDSel, &nIndex);
        if (!FAILED(MAPI_SCODE(hr))) {
            tv.SetCurSel(nIndex);
            tv.SelectRow(nIndex);
        }
        MAPIFreeBuffer(pEntryIDSel);
    }
}

void CFolderTableView::OnRButtonDown(UINT nFlags, CPoint point)
{
    Refresh();
    CWnd::OnRButtonDown(nFlags, point);
}

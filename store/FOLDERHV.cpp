// CFolderTableView: what the folder tree adds to the hierarchy view: its columns and order, the
// painting of folder and store rows, and the completing left click and refreshing right click.
#include "store/FOLDERHV.h"

#include "app/heron.h"
#include "controls/TABLEVW.h"
#include "diagnostics/TRACE.h"
#include "mapisupport/MAPIERR.h"
#include "mapisupport/OBJMGR.h"
#include "mapisupport/UTILS.h"

#include <cstdlib>
#include <cstring>

// Paints a tree of message stores and folders in an owner-drawn list box and lets a folder be
// dragged onto another to move it. Each level of the tree has its own MAPI table, which gets its
// columns from SetTableColumns and is read again for the row being painted. A press records a
// candidate row, movement turns it into a drag, and release hands source and target to
// MoveFolderRow; losing the capture cancels. m_iDropTarget links dragging to painting, since
// DrawItem draws that row as selected. DrawTreeItem and RefreshTree work on a plain
// CHierarchyView, so they must not rely on anything CFolderTableView adds.
IMPLEMENT_DYNAMIC(CFolderTableView, CHierarchyView)

BEGIN_MESSAGE_MAP(CFolderTableView, CHierarchyView)
ON_WM_LBUTTONDOWN()
ON_WM_CREATE()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

namespace {

constexpr int kImage = 16; // every picture is 16 x 16; one level indents by as much

// Must match the row values DrawItem reads.
SizedSPropTagArray(4, pta) = { 4, { PR_ENTRYID, PR_SUBFOLDERS, PR_DISPLAY_NAME, PR_CONTENT_UNREAD } };
// One sort key, no categories and none expanded: a level is a flat list in ascending name order.
SizedSSortOrderSet(1, sos) = { 1, 0, 0, { { PR_DISPLAY_NAME, TABLE_SORT_ASCEND } } };

} // namespace

CFolderTableView::CFolderTableView()
{
    // DrawItem copies 16-pixel pictures from this bitmap at x 0, 16 and 32, so it must be at least
    // 48 pixels wide.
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
    // The tag order given here fixes the index at which each value arrives in a row; a property
    // the table lacks still takes its slot, as an error value.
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
    // The target of a drag under way is shown as selected.
    DrawTreeItem(
        *this, lpDIS, tagFolderHV, int(m_cyRow), m_pbmOutline, m_pbmIcons,
        [](const SRow& row, const STableDescriptor& td, bool fSelected) {
            // Values are read by position, and count and type are checked first because a slot can
            // hold an error instead of the property. Without the type test, an error code would be
            // used as a string pointer or an unread count.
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
            // Source x in the icons bitmap: 0 for a folder, 16 for a selected folder or drop
            // target, 32 for a store whether selected or not.
            look.xIcon = td.m_ulObjType == MAPI_STORE ? 2 * kImage : (fSelected ? kImage : 0);
            return look;
        },
        m_iDropTarget);
}

void DrawTreeItem(CHierarchyView& tv, LPDRAWITEMSTRUCT lpDIS, int nTag, int cyRow, CBitmap* pbmOutline,
    CBitmap* pbmIcons, const TreeRowLookFn& fnLook, int iAlsoSelected)
{
    // An owner-drawn list box with no items sends -1 when only the focus has to be drawn; there is
    // no row to read then.
    if (lpDIS->itemID == UINT(-1))
        return;
    const DWORD dwData = DWORD(lpDIS->itemData);
    // The item data packs the level's slot, the row within that level's table and the expanded
    // flag; the Hv helpers take it apart.
    const int nSlot = HvSlot(dwData);
    ASSERT(nSlot < tv.GetLevelCount() && tv.GetLevel(nSlot));
    // The range is tested again after the ASSERT because release builds drop the ASSERT, and a
    // stale slot must end in no painting rather than a null level.
    const STableDescriptor* pTD = nSlot < tv.GetLevelCount() ? tv.GetLevel(nSlot) : nullptr;
    if (!pTD)
        return;
    LPMAPITABLE ptbl = pTD->m_ptbl;
    // At depth 2 this gives 2 * 16 + 4 = 36: the glyph cell covers 36 to 52, the picture 52 to 68,
    // the text background starts at 72 and the text itself at 76.
    const int cxIndent = pTD->m_nDepth * kImage + 4;

    // Painting moves the table's cursor, so other code sharing this table must seek before it
    // reads rows.
    if (FAILED(ptbl->SeekRow(BOOKMARK_BEGINNING, LONG(HvRow(dwData)), nullptr))) {
        DbgTrace(nTag, "Table seek failed\n");
        return;
    }
    LPSRowSet prws = nullptr;
    if (FAILED(ptbl->QueryRows(1, TBL_NOADVANCE, &prws))) {
        DbgTrace(nTag, "Table QueryRows failed\n");
        return;
    }
    // The row may have gone from the table since the item was added. From here on the row set has
    // to be freed on each way out.
    if (prws->cRows == 0 || prws->aRow[0].cValues == 0) {
        DbgTrace(nTag, "CTableView::DrawItem: Warning - no data in item\n");
        FreeRowSet(prws);
        return;
    }
    const bool fSelected = (lpDIS->itemState & ODS_SELECTED) != 0 || int(lpDIS->itemID) == iAlsoSelected;
    // The look may point into the row set, as the folder tree's name does, so the row set is freed
    // only after the text has been drawn.
    const STreeRowLook look = fnLook(prws->aRow[0], *pTD, fSelected);
    const char* pszName = look.pszName ? look.pszName : "";

    HDC hdc = lpDIS->hDC;
    HGDIOBJ hOldFont
        = look.pFont && look.pFont->m_hObject ? ::SelectObject(hdc, look.pFont->m_hObject) : nullptr;
    const RECT& rc = lpDIS->rcItem;

    ::SetBkColor(hdc, ::GetSysColor(COLOR_WINDOW));
    // Empty text with ETO_OPAQUE just fills the rectangle with the background colour. Indent and
    // glyph cell are filled with the window colour before the highlight colour is set, so a
    // selected row is not highlighted there.
    RECT rcIndent { 0, rc.top, cxIndent, rc.bottom };
    ::ExtTextOut(hdc, 0, rc.top, ETO_OPAQUE, &rcIndent, "", 0, nullptr);
    RECT rcGlyph { cxIndent, rc.top, cxIndent + kImage, rc.bottom };
    ::ExtTextOut(hdc, cxIndent, rc.top, ETO_OPAQUE, &rcGlyph, "", 0, nullptr);

    // Centres the 16-pixel pictures in the row: with a row height of 20 they start 2 pixels down.
    const int dy = (cyRow - kImage) / 2;
    HDC hdcMem = ::CreateCompatibleDC(hdc);
    HGDIOBJ hOldBm = nullptr;
    // Remembers only the first bitmap it displaces, which is the memory DC's original one. That
    // one must be selected back before DeleteDC, so that neither picture is still selected when
    // the DC goes.
    auto blit = [&](CBitmap* pbm, int xSrc, int x) {
        if (!pbm || !pbm->m_hObject)
            return;
        HGDIOBJ h = ::SelectObject(hdcMem, pbm->m_hObject);
        if (!hOldBm)
            hOldBm = h;
        ::BitBlt(hdc, x, rc.top + dy, kImage, kImage, hdcMem, xSrc, 0, SRCCOPY);
    };
    const bool fExpanded = (dwData & hvExpanded) != 0;
    // The outline bitmap holds the collapsed sign at x 0 and the expanded sign at x 16.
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
    // look.pszName may point into this row set, so nothing may use the look after this line.
    FreeRowSet(prws);
}

void CFolderTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
    const int nIndex = IndexFromPoint(point);
    const STableDescriptor* pTD = nIndex >= 0 ? LevelOf(nIndex) : nullptr;
    // Store rows and empty space give -1, which keeps OnMouseMove from starting a drag. The field
    // is set before the base handler and the sent button-up run, and it outlasts both because
    // OnLButtonUp leaves it alone while no drag is under way.
    m_iDragSource = pTD && pTD->m_ulObjType != MAPI_STORE ? nIndex : -1;
    m_ptPress = point;
    CHierarchyView::OnLButtonDown(nFlags, point);
    // Completing the click at once releases the list box's capture and reports the selection, so
    // moving with the button held does not drag the selection along.
    SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

void CFolderTableView::OnMouseMove(UINT nFlags, CPoint point)
{
    // More than 4 pixels on either axis starts the drag: pressed at x 50, a move to 54 does
    // nothing and a move to 55 starts it. MK_LBUTTON is needed because m_iDragSource stays set
    // after a plain click.
    if (m_iDragSource >= 0 && (nFlags & MK_LBUTTON) && !m_fDragging
        && (std::abs(point.x - m_ptPress.x) > 4 || std::abs(point.y - m_ptPress.y) > 4)) {
        m_fDragging = TRUE;
        // The sent button-up has released the list box's capture, so it is taken again here to
        // follow the pointer outside the window.
        SetCapture();
    }
    if (m_fDragging) {
        CRect rc;
        GetClientRect(&rc);
        // Outside the client area there is no target, so the highlight disappears while the drag
        // itself goes on.
        SetDropTarget(rc.PtInRect(point) ? IndexFromPoint(point) : -1);
        return;
    }
    Default();
}

void CFolderTableView::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Also the path of the button-up that OnLButtonDown sends: the list box must get it to finish
    // its click.
    if (!m_fDragging) {
        Default();
        return;
    }
    // The source is copied and the drag state cleared before the capture is released, because
    // releasing it sends WM_CAPTURECHANGED and OnCaptureChanged would otherwise treat the finished
    // drag as cancelled. The move comes last, when the highlight is gone and the mouse is free.
    const int iSource = m_iDragSource;
    CRect rc;
    GetClientRect(&rc);
    const int iTarget = rc.PtInRect(point) ? IndexFromPoint(point) : -1;
    m_fDragging = FALSE;
    m_iDragSource = -1;
    SetDropTarget(-1);
    if (CWnd::GetCapture() == this)
        CWnd::ReleaseCapture();
    if (iTarget >= 0)
        MoveFolderRow(iSource, iTarget);
    (void)nFlags;
}

void CFolderTableView::OnCaptureChanged(CWnd* pWnd)
{
    // Another window took the capture, so the drag is dropped without moving anything. Clearing
    // the source keeps further movement with the button still down from starting it again.
    if (pWnd != this && m_fDragging) {
        m_fDragging = FALSE;
        m_iDragSource = -1;
        SetDropTarget(-1);
    }
    Default();
}

void CFolderTableView::InvalidateRow(int nIndex)
{
    CRect rc;
    if (nIndex >= 0 && GetItemRect(nIndex, &rc) != LB_ERR)
        InvalidateRect(&rc, FALSE);
}

void CFolderTableView::SetDropTarget(int nIndex)
{
    // Mouse moves within one row end here, which avoids repainting it each time. Otherwise both
    // the old and the new row are invalidated, and -1 is ignored by InvalidateRow.
    if (nIndex == m_iDropTarget)
        return;
    InvalidateRow(m_iDropTarget);
    m_iDropTarget = nIndex;
    InvalidateRow(m_iDropTarget);
}

int CFolderTableView::StoreRowOf(int nIndex) const
{
    // Walks up to the nearest row of depth 0. With depths 0, 1, 2, 0, 1, row 2 belongs to row 0
    // and row 4 to row 3. Row 0 and negative indexes come back unchanged.
    while (nIndex > 0) {
        const STableDescriptor* pTD = LevelOf(nIndex);
        if (pTD && pTD->m_nDepth == 0)
            break;
        --nIndex;
    }
    return nIndex;
}

HRESULT CFolderTableView::OpenRowFolder(int nIndex, LPMAPIFOLDER* ppfldr)
{
    *ppfldr = nullptr;
    const STableDescriptor* pTD = LevelOf(nIndex);
    if (!pTD)
        return hrNoRow;
    ULONG cb = 0;
    LPENTRYID pEntryID = nullptr;
    HRESULT hr = GetRowEntryID(nIndex, &cb, &pEntryID, PR_ENTRYID);
    if (FAILED(hr))
        return hr;
    IMAPISession* pSession = theApp.GetMAPISession();
    ULONG ulType = 0;
    if (pTD->m_ulObjType != MAPI_STORE) {
        // A folder opens straight through the session from its entry ID; only store rows need the
        // longer way below.
        hr = pSession->OpenEntry(
            cb, pEntryID, nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(ppfldr));
        MAPIFreeBuffer(pEntryID);
        return hr;
    }
    LPMDB pmdb = nullptr;
    hr = pSession->OpenMsgStore(0, cb, pEntryID, nullptr, MDB_WRITE, &pmdb);
    MAPIFreeBuffer(pEntryID);
    if (FAILED(hr))
        return hr;
    SizedSPropTagArray(1, tagaSubtree) = { 1, { PR_IPM_SUBTREE_ENTRYID } };
    ULONG cValues = 0;
    LPSPropValue pval = nullptr;
    if (SUCCEEDED(pmdb->GetProps(LPSPROPTAGARRAY_OF(tagaSubtree), 0, &cValues, &pval))) {
        // GetProps can succeed and still return an error value for a property the store lacks, so
        // the tag is compared before the binary value is used.
        if (pval[0].ulPropTag == PR_IPM_SUBTREE_ENTRYID)
            hr = pmdb->OpenEntry(pval[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(pval[0].Value.bin.lpb),
                nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(ppfldr));
        MAPIFreeBuffer(pval);
    }
    // Reached with no folder when the subtree property could not be read, was missing or did not
    // open. An empty entry ID then opens the store's root folder, and hr takes that call's result.
    if (!*ppfldr)
        hr = pmdb->OpenEntry(0, nullptr, nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(ppfldr));
    // This must run while pmdb is still held, since the local store reference is released next and
    // the folder is handed to the caller without it.
    if (SUCCEEDED(hr))
        MakeIndependentObject(*ppfldr, pmdb, __FILE__, __LINE__);
    pmdb->Release();
    return hr;
}

BOOL CFolderTableView::MoveFolderRow(int iSource, int iTarget)
{
    const STableDescriptor* pSource = LevelOf(iSource);
    // The null test on pSource comes first, as the later tests and the loop below read through it;
    // once fRefused is set, the loop does not run.
    bool fRefused = !pSource || pSource->m_ulObjType == MAPI_STORE || !LevelOf(iTarget) || iTarget == iSource
        || StoreRowOf(iTarget) != StoreRowOf(iSource);
    // The rows after the source that are deeper than it are its subtree.
    for (int i = iSource + 1; !fRefused && i < GetCount(); ++i) {
        const STableDescriptor* pTD = LevelOf(i);
        if (!pTD || pTD->m_nDepth <= pSource->m_nDepth)
            break;
        // Moving a folder into its own subtree would cut it off from the tree. With depths 1, 2,
        // 3, 1 and the first row as source, the next two rows are refused and the fourth ends the
        // search.
        fRefused = i == iTarget;
    }
    if (fRefused) {
        ::MessageBeep(MB_ICONHAND);
        return FALSE;
    }
    ULONG cbSource = 0;
    LPENTRYID pEntryIDSource = nullptr;
    HRESULT hr = GetRowEntryID(iSource, &cbSource, &pEntryIDSource, PR_ENTRYID);
    if (FAILED(hr)) {
        TraceMapiResult("GetRowEntryID", hr);
        return FALSE;
    }
    IMAPISession* pSession = theApp.GetMAPISession();
    LPMAPIFOLDER pfldrSource = nullptr, pfldrParent = nullptr, pfldrTarget = nullptr;
    ULONG ulType = 0;
    // The source is opened only to learn its parent, because CopyFolder is called on the folder
    // that contains the one to move.
    hr = pSession->OpenEntry(
        cbSource, pEntryIDSource, nullptr, MAPI_MODIFY, &ulType, reinterpret_cast<LPUNKNOWN*>(&pfldrSource));
    if (SUCCEEDED(hr)) {
        SizedSPropTagArray(1, tagaParent) = { 1, { PR_PARENT_ENTRYID } };
        ULONG cValues = 0;
        LPSPropValue pval = nullptr;
        hr = pfldrSource->GetProps(LPSPROPTAGARRAY_OF(tagaParent), 0, &cValues, &pval);
        if (SUCCEEDED(hr)) {
            hr = pval[0].ulPropTag == PR_PARENT_ENTRYID ? pSession->OpenEntry(pval[0].Value.bin.cb,
                     reinterpret_cast<LPENTRYID>(pval[0].Value.bin.lpb), nullptr, MAPI_MODIFY, &ulType,
                     reinterpret_cast<LPUNKNOWN*>(&pfldrParent))
                                                        : MAPI_E_NOT_FOUND;
            MAPIFreeBuffer(pval);
        }
        pfldrSource->Release();
    }
    if (SUCCEEDED(hr))
        hr = OpenRowFolder(iTarget, &pfldrTarget);
    if (SUCCEEDED(hr)) {
        HWND hwndMain = AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr;
        // The new name is null, so the folder keeps its own; FOLDER_MOVE removes it from the old
        // parent.
        hr = pfldrParent->CopyFolder(cbSource, pEntryIDSource, nullptr, pfldrTarget, nullptr,
            ULONG_PTR(hwndMain), nullptr, FOLDER_MOVE);
        if (FAILED(hr))
            TraceMapiResult("CopyFolder", hr);
    } else {
        TraceMapiResult("OpenEntry", hr);
    }
    // OpenRowFolder may have passed the target through MakeIndependentObject, so it goes back
    // through SafeReleaseObject; the parent was opened directly and takes a plain Release.
    if (pfldrTarget)
        SafeReleaseObject(pfldrTarget);
    if (pfldrParent)
        pfldrParent->Release();
    MAPIFreeBuffer(pEntryIDSource);
    if (FAILED(hr)) {
        ::MessageBeep(MB_ICONHAND);
        return FALSE;
    }
    return TRUE;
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
    // Open folders and selection are saved as entry IDs, since row indexes mean nothing once the
    // tree is rebuilt. If the list cannot be had, the tree is left as it was.
    if (!tv.GetOpenFolderList(0, &pList))
        return;
    ULONG cbSel = 0;
    LPENTRYID pEntryIDSel = nullptr;
    if (FAILED(tv.GetSelEntryID(&cbSel, &pEntryIDSel, nullptr)))
        pEntryIDSel = nullptr;

    LPMAPITABLE ptbl = tv.GetLevel(0)->m_ptbl;
    // The extra reference keeps level 0's table alive while ResetContent discards the levels, so
    // that it can become the root again.
    ptbl->AddRef();
    tv.ResetContent();
    HRESULT hr = tv.SetRoot(ulRootType, ptbl);
    if (FAILED(hr))
        TraceMapiResult("SetRoot", hr);
    // Folders must be opened again before the selection is looked up, or a selected row below the
    // root level would not be found.
    tv.OpenFolderList(pList);
    MAPIFreeBuffer(pList);

    if (pEntryIDSel) {
        int nIndex = -1;
        hr = tv.FindRowEntryID(cbSel, pEntryIDSel, &nIndex);
        // A row that has vanished since is simply not selected again.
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
    // Calls CWnd's handler directly, so nothing CHierarchyView does for a right click runs here.
    CWnd::OnRButtonDown(nFlags, point);
}
